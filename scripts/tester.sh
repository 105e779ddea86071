#!/bin/sh
# Builds Le Gravolin twice (plain, then with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds.
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S "$racine" -B "$racine/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAVOLIN_WERROR=ON
cmake --build "$racine/build" -j "$jobs"
ctest --test-dir "$racine/build" --output-on-failure -j "$jobs"

cmake -S "$racine" -B "$racine/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRAVOLIN_SANITIZE=ON -DGRAVOLIN_WERROR=ON
cmake --build "$racine/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$racine/build-asan" --output-on-failure -j "$jobs" -LE sans-asan
