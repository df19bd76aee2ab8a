#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDISHORA_SANITIZE=ON -DDISHORA_BENCH=ON
cmake --build build-test
# The real FTP servers of test_realftp, fetched into the build folder.
bash scripts/realftp.sh build-test/realftp
# Qt and fontconfig keep caches for the whole process; leaks are not reported.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd build-test && ctest --output-on-failure -j "$(nproc)" --timeout 300
