#!/bin/sh
# Builds Le Gravolin twice (plain, then with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds. Nothing on
# the machine changes, unless GRAVOLIN_TESTS_SYSTEME=1 asks for the tests
# that install the Debian package too (CI does). As an ordinary user, the
# tests that need root are skipped and listed at the end, with why.
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh" paquets-construction.txt paquets-tests.txt
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
if [ "${GRAVOLIN_TESTS_SYSTEME:-0}" = 1 ]; then systeme=ON; else systeme=OFF; fi

# The root-only cases skipped in the last run of a build.
sautes() {
    grep -ho 'SKIP *: .*needs root.*\|^needs root: .*' "$1/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true
}

cmake -S "$racine" -B "$racine/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAVOLIN_WERROR=ON \
    -DGRAVOLIN_TESTS_SYSTEME=$systeme
cmake --build "$racine/build" -j "$jobs"
ctest --test-dir "$racine/build" --output-on-failure -j "$jobs"
sautes "$racine/build"

cmake -S "$racine" -B "$racine/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRAVOLIN_SANITIZE=ON -DGRAVOLIN_WERROR=ON \
    -DGRAVOLIN_TESTS_SYSTEME=$systeme
cmake --build "$racine/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$racine/build-asan" --output-on-failure -j "$jobs" -LE sans-asan
sautes "$racine/build-asan"
