#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# ZDX_SANITIZE=0 builds without the sanitizers (faster, for quick local runs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
san=${ZDX_SANITIZE:-1}
dir="$top/build/test"
[ "$san" = 1 ] && dir="$top/build/asan"
bash "$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Debug -DZDX_SANITIZE=$([ "$san" = 1 ] && echo ON || echo OFF) -DZDX_BUILD_TESTS=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300
