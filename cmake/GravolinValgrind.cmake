# gravolin_valgrind(target [args...]): registers valgrind_<target>, the test
# program run under Memcheck. Only in the plain build (Valgrind cannot run
# sanitized code), and only where Valgrind is installed: without it the
# memory tests are left out, said once at configure time.
find_program(GRAVOLIN_VALGRIND valgrind)
if(GRAVOLIN_SANITIZE)
    message(STATUS "Memory tests under Valgrind: not in the sanitizer build")
elseif(NOT GRAVOLIN_VALGRIND)
    message(STATUS "Memory tests under Valgrind: valgrind not found, left out")
endif()

function(gravolin_valgrind cible)
    if(GRAVOLIN_SANITIZE OR NOT GRAVOLIN_VALGRIND)
        return()
    endif()
    add_test(NAME valgrind_${cible}
        COMMAND ${GRAVOLIN_VALGRIND} --error-exitcode=1 --leak-check=full --quiet
                --suppressions=${PROJECT_SOURCE_DIR}/tests/fiabilite/valgrind.supp
                $<TARGET_FILE:${cible}> ${ARGN})
    set_tests_properties(valgrind_${cible} PROPERTIES
        LABELS "sans-asan;valgrind"
        # The remembered logbooks go to the build folder, never to the home.
        # PCRE2's JIT scans past a subject's end on purpose, in code Memcheck
        # cannot name and that differs by processor: the interpreter is judged.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/tests/etat"
        TIMEOUT 900)
    get_test_property(${cible} SKIP_REGULAR_EXPRESSION saut)
    if(saut)
        set_tests_properties(valgrind_${cible} PROPERTIES SKIP_REGULAR_EXPRESSION "${saut}")
    endif()
endfunction()
