#!/usr/bin/env bash
# The main job: builds the project and identifies the simulated instrument with the command
# line; extra arguments go to zdx (e.g. --json).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DZDX_BUILD_TESTS=OFF
exec "$top/build/release/bin/zdx" --sim identify "$@"
