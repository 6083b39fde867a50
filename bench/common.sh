# Sourced by the benchmark scripts that time whole jobs against a peer tool (lan/run.sh,
# transfer/run.sh): the Release build they share and the simulated instruments served over
# TCP by "zdx sim serve". Expects $top (the checkout) and set -euo pipefail.

build=$top/build/bench
python=/usr/bin/python3  # Debian's, with Debian's PyVISA and openpyxl (the PATH may hold another)

# bench_build TARGET... — installs what the project needs and builds the targets in
# build/bench (Release, benchmarks on, tests off).
bench_build() {
  bash "$top/scripts/install-deps.sh"
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  [ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DZDX_BUILD_TESTS=OFF -DZDX_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target "$@" -j "$(nproc)" >/dev/null
}

# bench_serve FOLDER COUNT BUS_JSON — serves the COUNT instruments of the bus on the loopback
# until the script exits (then FOLDER is removed too) and fills the array `resources` with
# their VISA resource names, in the order of the configuration.
bench_serve() {
  local folder=$1 expected=$2
  bench_folder=$folder
  bench_server=""
  trap 'bench_stop' EXIT
  printf '%s\n' "$3" >"$folder/bus.json"
  "$build/bin/zdx" sim serve --listen 127.0.0.1:0 --sim-config "$folder/bus.json" >"$folder/served" \
    2>"$folder/serve.err" &
  bench_server=$!
  for _ in $(seq 100); do
    [ "$(grep -c SOCKET "$folder/served" || true)" -ge "$expected" ] && break
    sleep 0.1
  done
  mapfile -t resources < <(grep -o 'TCPIP0::[^ ]*::SOCKET' "$folder/served")
  if [ ${#resources[@]} -ne "$expected" ]; then
    echo "zdx sim serve did not start:" >&2
    cat "$folder/serve.err" >&2
    exit 1
  fi
}

# timed SIDE COMMAND... — one run: a line of $bench_folder/runs with its step times as JSON
# (its output, or {} when it prints no JSON), the whole process's wall time and the processor
# time (user and system) it took, in milliseconds.
timed() {
  local name=$1
  shift
  local start end line cpu_before cpu_after
  children_cpu_ms >"$bench_folder/cpu"
  read -r cpu_before <"$bench_folder/cpu"
  start=$(date +%s%N)
  line=$("$@")
  end=$(date +%s%N)
  children_cpu_ms >"$bench_folder/cpu"
  read -r cpu_after <"$bench_folder/cpu"
  [[ $line == "{"* ]] || line="{}"
  echo "{\"side\": \"$name\", \"process\": $(((end - start) / 1000)).0e-3, \"cpu\": $((cpu_after - cpu_before))," \
    "\"steps\": $line}" >>"$bench_folder/runs"
}

# The processor time of this shell's finished children, in milliseconds: the second line of
# "times" ("XmS.SSSs YmS.SSSs"), which must run in this shell, not in a pipe's subshell.
children_cpu_ms() {
  local user system
  times >"$bench_folder/times"
  { read -r _ && read -r user system; } <"$bench_folder/times"
  echo $(($(minutes_ms "$user") + $(minutes_ms "$system")))
}
minutes_ms() {
  local m=${1%%m*} s=${1#*m}
  s=${s%s}
  echo $((10#$m * 60000 + 10#${s%.*} * 1000 + 10#${s#*.}))
}

bench_stop() {
  [ -n "${bench_server:-}" ] && kill "$bench_server" 2>/dev/null && wait "$bench_server" 2>/dev/null
  rm -rf "${bench_folder:?}"
}
