# Brings the fuzz targets into a build whose top-level CMakeLists.txt does not
# add them itself (scripts/fuzz.sh passes it as CMAKE_PROJECT_INCLUDE).
cmake_language(DEFER CALL include ${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)
