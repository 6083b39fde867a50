#!/usr/bin/env bash
# run.sh [ROUNDS] — the LAN peer benchmark: the same job done by the system (the server's
# core over the socket component, lan_job.cpp) and by PyVISA with its pure-Python backend
# (pyvisa_job.py), against the same simulated instruments served over TCP by
# "zdx sim serve": identification, ten channel measurements with result codes, a
# 16384-point and a 1048576-point waveform read and scaled. The two run alternately, ROUNDS
# times each (default 5); the medians of each step and of the whole process are printed
# with the ratio PyVISA / zdx. Beside it, the same job by zdx commands, each a process of
# its own that connects anew (identify, ten "call Measure.Amplitude.VPP 1", two
# "waveform --channel 1 -o FILE", which also writes the CSV), and the whole command
# "zdx -r RESOURCE identify" against the same identification by a PyVISA script. Installs what it needs and builds build/bench (Release, as the other benchmarks).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-5}
source "$top/bench/common.sh"

bench_build zdx lan_job
zdx=$build/bin/zdx

work=$(mktemp -d)
bench_serve "$work" 2 \
  '{"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7, "points": 16384}, {"pad": 8, "points": 1048576}]}]}'
echo "instruments: ${resources[*]}"

export QOR_REGISTRY=$work/registry  # zdx registers its components here, not in the user's registry
# The job as zdx commands, one process each; prints nothing.
zdx_commands() {
  "$zdx" -r "${resources[0]}" identify >/dev/null
  for _ in $(seq 10); do "$zdx" -r "${resources[0]}" call Measure.Amplitude.VPP 1 >/dev/null; done
  "$zdx" -r "${resources[0]}" waveform --channel 1 -o "$work/16k.csv" >/dev/null
  "$zdx" -r "${resources[1]}" --timeout 60000 waveform --channel 1 -o "$work/1m.csv" >/dev/null
}
for round in $(seq "$rounds"); do
  timed zdx "$build/bin/lan_job" "${resources[@]}"
  timed pyvisa "$python" "$top/bench/lan/pyvisa_job.py" "${resources[@]}"
  timed zdx_commands zdx_commands
  timed zdx_identify "$zdx" -r "${resources[0]}" identify
  timed pyvisa_identify "$python" "$top/bench/lan/pyvisa_job.py" "${resources[0]}"
  echo "round $round of $rounds done"
done

"$python" - "$work/runs" <<'PY'
import json, statistics, sys
runs = [json.loads(line) for line in open(sys.argv[1])]
steps = ["identify", "measurements", "waveform_16k", "waveform_1m"]
def median(side, key):
    values = [r["process"] if key == "process" else r["steps"][key] for r in runs if r["side"] == side]
    return statistics.median(values)
print(f"\nmedians of {sum(r['side'] == 'zdx' for r in runs)} rounds, milliseconds")
print(f"{'':<34}{'zdx':>10}{'PyVISA':>10}{'PyVISA/zdx':>12}")
rows = [("zdx", "pyvisa", "identify", "job: connect + identify"),
        ("zdx", "pyvisa", "measurements", "job: 10 measurements"),
        ("zdx", "pyvisa", "waveform_16k", "job: 16k waveform"),
        ("zdx", "pyvisa", "waveform_1m", "job: connect + 1M waveform"),
        ("zdx", "pyvisa", "process", "job: whole process"),
        ("zdx_commands", "pyvisa", "process", "job as 13 zdx commands: all"),
        ("zdx_identify", "pyvisa_identify", "process", "identify command: whole process")]
for ours_side, theirs_side, key, label in rows:
    ours, theirs = median(ours_side, key), median(theirs_side, key)
    print(f"{label:<34}{ours:>10.1f}{theirs:>10.1f}{theirs / ours:>12.2f}")
PY
