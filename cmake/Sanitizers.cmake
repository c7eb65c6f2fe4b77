# SPDX-License-Identifier: GPL-3.0-or-later
# The second build of `make test`: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, where every report ends the process with an
# error. Built with clang, which also brings libFuzzer for the fuzz targets;
# everything is compiled with the coverage hooks the fuzzer steers by.
option(CORVESSA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(CORVESSA_SANITIZER_ENV "")
if(CORVESSA_SANITIZE)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    # No debug information: a quarter of the build's time, and the reports
    # name functions anyway (UBSan also its file and line).
    add_compile_options(${sanitizers})
    add_link_options(${sanitizers})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
    # Every test (and every program a test starts) reads these.
    set(CORVESSA_SANITIZER_ENV
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0")
    # For programs on a real X server: libxkbcommon-x11 hands strndup atom
    # names that end at their length, not at a NUL, which strict string
    # checks report although strndup reads no further than it is told.
    string(REPLACE "strict_string_checks=1" "strict_string_checks=0" CORVESSA_SANITIZER_ENV_X11
        "${CORVESSA_SANITIZER_ENV}")
endif()

# The programs the sanitized suite runs: the test programs (added by
# corvessa_test_program) and the programs they start. Building only this
# leaves out the shipped program and the benchmark.
add_custom_target(corvessa_suite)
