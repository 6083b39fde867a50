#!/usr/bin/env bash
# fuzz.sh SECONDS — builds the libFuzzer targets with clang in build/fuzz and runs each for
# SECONDS on a scratch copy of its seed corpus. Exits non-zero when a target crashes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=$top/build/fuzz
if [ ! -f "$dir/build.ninja" ]; then
  # The libraries get coverage and sanitizers too, so that the fuzzer sees into them.
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZDX_BUILD_FUZZ=ON -DZDX_BUILD_TESTS=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" >/dev/null
fi
targets=(ioutils_fieldlist_fuzz:platform/ioutils/fuzz/corpus gpib_connect_string_fuzz:src/gpib/fuzz/corpus
  socket_connect_string_fuzz:src/socket/fuzz/corpus
  gpibsim_config_fuzz:platform/gpibsim/fuzz/corpus gpibsim_scpi_fuzz:platform/gpibsim/instrument/fuzz/corpus
  com_registry_fuzz:platform/com/fuzz/corpus)
targets+=(imaging_gif_fuzz:platform/imaging/fuzz/corpus)
targets+=(office_addin_fuzz:platform/office/fuzz/corpus/addin office_picture_fuzz:platform/office/fuzz/corpus/picture)
# Every scratch corpus goes at exit, also when a target fails half-way.
scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  seeds=$top/${entry#*:}
  cmake --build "$dir" --target "$target" -j 2
  work=$(mktemp -d)
  scratch+=("$work")
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$dir/bin/$target" -max_total_time="$seconds" -artifact_prefix="$dir/" -print_final_stats=1 "$work" "$seeds"
done
