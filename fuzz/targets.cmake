# libFuzzer targets; scripts/fuzz.sh builds them with clang, the whole build
# instrumented for coverage and built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
foreach(target fuzz_songfile fuzz_bankfile fuzz_image fuzz_keys)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
  target_link_libraries(${target} vordane_host)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()

# Writes the play image of a song file: the seed of fuzz_image.
add_executable(fuzz_seed_image ${CMAKE_CURRENT_LIST_DIR}/seed_image.cpp)
target_link_libraries(fuzz_seed_image vordane_host)

# The chip's inner loops are not what the inputs steer (they reach it only as
# register writes), and comparison tracing there costs most of every run: the
# chip keeps its sanitizers but drops the coverage instrumentation.
target_compile_options(vordane_opl PRIVATE -fno-sanitize=fuzzer-no-link -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
