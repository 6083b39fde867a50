#!/usr/bin/env bash
# run.sh [ROUNDS] — the transfer peer benchmark: one "Get Data" of the default oscilloscope
# items with a 16384-point waveform and its chart, saved as a new workbook, done by the
# command a user runs ("zdx -r RESOURCE transfer -o FILE.xlsx", a process of its own) and by
# a Python script doing the same work with PyVISA (pure-Python backend) and openpyxl
# (pyvisa_openpyxl_transfer.py), against the same simulated instrument served over TCP by
# "zdx sim serve". The two run alternately, ROUNDS times each (default 10), each into a
# file of its own; the median whole-process wall and processor times are printed with
# the ratios Python / zdx, and the Python script's steps. The processor time of zdx leaves
# out the instrument's side (the served simulator), which both share. Builds build/bench
# (Release) first.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-10}
source "$top/bench/common.sh"

bench_build zdx
zdx=$build/bin/zdx

work=$(mktemp -d)
bench_serve "$work" 1 '{"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7, "points": 16384}]}]}'
resource=${resources[0]}
echo "instrument: $resource"
export QOR_REGISTRY=$work/registry  # zdx registers its components here, not in the user's registry

# Both write a new workbook each run and check once that it holds the whole waveform.
for round in $(seq "$rounds"); do
  timed zdx "$zdx" -r "$resource" transfer -o "$work/zdx-$round.xlsx"
  timed python "$python" "$top/bench/transfer/pyvisa_openpyxl_transfer.py" "$resource" "$work/python-$round.xlsx"
done

"$python" - "$work" "$rounds" <<'PY'
import json, statistics, sys
import openpyxl
work, rounds = sys.argv[1], int(sys.argv[2])
for side in ("zdx", "python"):
    book = openpyxl.load_workbook(f"{work}/{side}-{rounds}.xlsx")
    sheet = book.worksheets[0]
    charts = len(sheet._charts)
    print(f"{side}: sheet {sheet.title!r}, {sheet.max_row} rows, {charts} chart(s)")
runs = [json.loads(line) for line in open(f"{work}/runs")]
def median(side, key):
    return statistics.median(r[key] for r in runs if r["side"] == side)
wall = {side: median(side, "process") for side in ("zdx", "python")}
cpu = {side: median(side, "cpu") for side in ("zdx", "python")}
print(f"\nmedians of {rounds} alternating runs, whole process, milliseconds")
print(f"{'':24}{'wall':>10}{'processor':>12}")
print(f"  {'zdx transfer':22}{wall['zdx']:10.1f}{cpu['zdx']:12.1f}")
print(f"  {'PyVISA + openpyxl':22}{wall['python']:10.1f}{cpu['python']:12.1f}")
print(f"  {'ratio python / zdx':22}{wall['python'] / wall['zdx']:10.2f}{cpu['python'] / max(cpu['zdx'], 1):12.2f}"
      "   (target: at least 10)")
steps = [r["steps"] for r in runs if r["side"] == "python"]
print("  python steps: " + ", ".join(f"{k} {statistics.median(s[k] for s in steps):.1f}"
                                    for k in steps[0] if k != "points"))
PY
