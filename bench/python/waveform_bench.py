"""Reading a long waveform from the simulated 47310 three ways, each into numpy arrays of
times and volts:

  module  the zdx package: GetWaveformData of the server, its tables of variants as numpy
          arrays (a conversion per cell)
  arrays  the zdx package: GetWaveformArrays of the server, the same numbers as arrays of
          doubles, taken as numpy views without a copy
  cli     `zdx waveform --channel 1 --output FILE`, the CSV file read by numpy
  pyvisa  PyVISA with pyvisa-py: the preamble and query_binary_values of the WORD block,
          scaled in numpy (pyvisa-py's GPIB through linux_gpib/, on the simulated bus
          library loaded as libgpib.so.0)

    /usr/bin/python3 bench/python/waveform_bench.py build/release [--points 1000000] [--repeat 5]

Each leg runs in a process of its own and prints the median and the best of --repeat reads
(the set-up, connecting and the first read outside the timing). Wall time: run it on a
quiet machine.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCE = "GPIB0::7::INSTR"


def best(repeat, read):
    """The median and the best wall time of repeat reads, and the last read's arrays."""
    read()
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        t, v = read()
        times.append(time.perf_counter() - start)
    return (statistics.median(times), min(times)), t, v


def module_leg(build, config, repeat):
    sys.path.insert(0, os.path.join(build, "python"))
    import zdx
    zdx.set_array_mode("numpy")
    s = zdx.simulated(config)
    s.Connect(RESOURCE)

    def read():
        t, d, _, _ = s.GetWaveformData(1, 0)
        return t[1:, 0], d[1:, 0]
    return best(repeat, read)


def arrays_leg(build, config, repeat):
    sys.path.insert(0, os.path.join(build, "python"))
    import zdx
    s = zdx.simulated(config)
    s.Connect(RESOURCE)

    def read():
        t, d, _, _ = s.GetWaveformArrays(1, 0)
        return t, d
    return best(repeat, read)


def cli_leg(build, config, repeat):
    import numpy
    out = os.path.join(tempfile.mkdtemp(), "wave.csv")
    command = [os.path.join(build, "bin", "zdx"), "--sim", "--sim-config", config, "waveform", "--channel", "1",
               "--output", out]

    def read():
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        table = numpy.loadtxt(out, delimiter=",", skiprows=1)
        return table[:, 0], table[:, 1]
    return best(repeat, read)


def pyvisa_leg(build, config, repeat):
    import numpy
    import pyvisa
    rm = pyvisa.ResourceManager("@py")
    scope = rm.open_resource(RESOURCE, timeout=60000, chunk_size=1 << 20)
    scope.write(":WAV:SOUR CHAN1")
    scope.write(":WAV:FORM WORD")

    def read():
        pre = scope.query(":WAV:PRE?").split(",")
        points, x_inc, x_org, x_ref = int(pre[2]), float(pre[4]), float(pre[5]), int(float(pre[6]))
        y_inc, y_org, y_ref = float(pre[7]), float(pre[8]), int(float(pre[9]))
        raw = scope.query_binary_values(":WAV:DATA?", datatype="h", is_big_endian=True, container=numpy.array)
        t = (numpy.arange(points) - x_ref) * x_inc + x_org
        return t, (raw - y_ref) * y_inc + y_org
    return best(repeat, read)


LEGS = {"module": module_leg, "arrays": arrays_leg, "cli": cli_leg, "pyvisa": pyvisa_leg}


def run_leg(name, build, config, repeat):
    """Runs one leg in a new process; the pyvisa leg finds the simulated bus as libgpib.so.0."""
    env = dict(os.environ, QOR_GPIBSIM_CONFIG=config)
    if name == "pyvisa":
        folder = tempfile.mkdtemp()
        os.symlink(os.path.join(os.path.abspath(build), "lib", "libgpibsim.so"), os.path.join(folder, "libgpib.so.0"))
        env["LD_LIBRARY_PATH"] = folder + os.pathsep + env.get("LD_LIBRARY_PATH", "")
        env["PYTHONPATH"] = os.path.join(HERE, "linux_gpib") + os.pathsep + env.get("PYTHONPATH", "")
    result = subprocess.run([sys.executable, __file__, build, "--leg", name, "--config", config, "--repeat",
                             str(repeat)], env=env, capture_output=True, text=True)
    if result.returncode != 0:
        return None, result.stderr.strip().splitlines()[-1] if result.stderr.strip() else "failed"
    median, least = result.stdout.split()[:2]
    return (float(median), float(least)), None


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build")
    p.add_argument("--points", type=int, default=1_000_000)
    p.add_argument("--repeat", type=int, default=5)
    p.add_argument("--leg", choices=LEGS)
    p.add_argument("--config")
    a = p.parse_args()
    if a.leg:
        (median, least), t, v = LEGS[a.leg](os.path.abspath(a.build), a.config, a.repeat)
        assert len(t) == len(v) > 0
        print(median, least, len(v))
        return
    config = os.path.join(tempfile.mkdtemp(), "bus.json")
    with open(config, "w") as f:
        json.dump({"boards": [{"board": 0, "pad": 0, "devices": [
            {"pad": 7, "model": "47310B", "channels": [1], "points": a.points}]}]}, f)
    results = {}
    print("%-7s %10s %10s %12s" % ("", "median", "best", "median rate"))
    for name in LEGS:
        seconds, error = run_leg(name, a.build, config, a.repeat)
        results[name] = seconds[0] if seconds else None
        print("%-7s %s" % (name, "%8.4f s %8.4f s %7.1f Mpoints/s" % (seconds[0], seconds[1], a.points / seconds[0] / 1e6)
                           if seconds else "did not run: " + error))
    for name in ("module", "arrays", "cli"):
        if results[name] and results["pyvisa"]:
            print("%s is %.2f times as fast as PyVISA (medians)" % (name, results["pyvisa"] / results[name]))


if __name__ == "__main__":
    main()
