#!/usr/bin/env bash
# The main job: builds the project and runs one data transfer on the simulated instrument:
# a new sheet with the waveform, the measurements and a chart in ./zdx-data.xlsx, whose
# place it prints; extra arguments go to zdx transfer (e.g. -o FILE, --start-cell B3).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DZDX_BUILD_TESTS=OFF
exec "$top/build/release/bin/zdx" --sim transfer "$@"
