# Included by src/tools/CMakeLists.txt.
add_library(vordane_banktext STATIC ${CMAKE_CURRENT_LIST_DIR}/banktext.cpp)
add_executable(vordane-bank ${CMAKE_CURRENT_LIST_DIR}/vordane_bank.cpp ${CMAKE_CURRENT_LIST_DIR}/bankstore.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/bankread.cpp ${CMAKE_CURRENT_LIST_DIR}/bankimport.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/bankexport.cpp)
target_link_libraries(vordane-bank vordane_banktext vordane_formats vordane_gzip vordane_pc vordane_cli)
