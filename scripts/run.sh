#!/usr/bin/env bash
# The main job: builds the project and runs the command line's demonstration on the
# simulated instrument, which writes into ./zdx-demo; extra arguments go to zdx demo (e.g.
# another folder).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DZDX_BUILD_TESTS=OFF
exec "$top/build/release/bin/zdx" --sim demo "$@"
