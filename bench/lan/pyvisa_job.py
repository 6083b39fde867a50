"""The LAN job of the peer benchmark, done with PyVISA and its pure-Python backend: the
same exchanges the system's core makes (identification, ten channel measurements with
result codes, two waveforms read and scaled), against an instrument served over TCP (zdx
sim serve). Prints one JSON object of the wall time of each step in milliseconds.

    /usr/bin/python3 pyvisa_job.py TCPIP0::127.0.0.1::5025::SOCKET TCPIP0::127.0.0.1::5026::SOCKET

With one resource it only connects and identifies, as "zdx -r RESOURCE identify" does, and
prints the identity.
"""
import json
import socket
import sys
import time

import numpy
import pyvisa

# Result codes of the instrument's measurements and their texts (the first few; the job only
# looks them up).
RESULT_CODES = {0: "", 1: "Result questionable but could be measured.", 4: "Result returned is invalid.",
                5: "Result invalid. Required edge not found."}
# Preamble fields by index, as ":WAV:PRE?" lists them.
POINTS, X_INCREMENT, X_ORIGIN, X_REFERENCE, Y_INCREMENT, Y_ORIGIN, Y_REFERENCE = 2, 4, 5, 6, 7, 8, 9


def open_socket_session(manager, resource, timeout=60000):
    """A session with the instrument's socket, without the Nagle delay, as VISA libraries
    default to for socket sessions: with it, a query after two writes waits for the delayed
    acknowledgement (40 ms). pyvisa-py leaves it on and does not route VI_ATTR_TCPIP_NODELAY,
    so it is set on its socket."""
    scope = manager.open_resource(resource, read_termination="\n", write_termination="\n", timeout=timeout)
    scope.visalib.sessions[scope.session].interface.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return scope


def connect(manager, resource):
    scope = open_socket_session(manager, resource)
    identity = scope.query("*IDN?").split(",")
    if len(identity) != 4:
        raise RuntimeError(f"not an identification: {identity}")
    scope.query("*OPT?")
    return scope


def channel_on(scope):
    scope.query(":MOD? LMOD")
    return scope.query(":CHAN1:DISP? ").strip() == "1"


def vpp(scope):
    if not channel_on(scope):
        raise RuntimeError("channel 1 is off")
    was_on = scope.query(":MEAS:SEND?").strip() == "1"
    scope.write(":MEAS:SEND ON")
    scope.write(":MEAS:SOUR CHAN1")
    value, code = scope.query(":MEAS:VPP? ").split(",")
    if not was_on:
        scope.write(":MEAS:SEND OFF")
    return float(value), RESULT_CODES.get(int(code), "")


def waveform(scope):
    if not channel_on(scope):
        raise RuntimeError("channel 1 is off")
    scope.write(":WAV:SOUR  CHAN1")
    scope.write(":WAV:FORM WORD")
    fields = scope.query(":WAV:PRE?").split(",")
    points = int(fields[POINTS])
    words = scope.query_binary_values(":WAV:DATA?", datatype="h", is_big_endian=True, container=numpy.array)
    if len(words) < points:
        raise RuntimeError(f"{len(words)} points, {points} announced")
    x_inc, x_org, x_ref = float(fields[X_INCREMENT]), float(fields[X_ORIGIN]), int(fields[X_REFERENCE])
    y_inc, y_org, y_ref = float(fields[Y_INCREMENT]), float(fields[Y_ORIGIN]), int(fields[Y_REFERENCE])
    times = (numpy.arange(points) - x_ref) * x_inc + x_org
    volts = (words[:points] - y_ref) * y_inc + y_org
    return times, volts


def identify_only(resource):
    scope = open_socket_session(pyvisa.ResourceManager("@py"), resource, timeout=5000)
    names = ("Manufacturer", "Model", "Serial number", "Firmware version")
    for name, value in zip(names, scope.query("*IDN?").split(",")):
        print(f"{name}: {value}")
    print(f"Options: {scope.query('*OPT?')}")


def main():
    if len(sys.argv) == 2:
        return identify_only(sys.argv[1])
    small_resource, large_resource = sys.argv[1:3]
    manager = pyvisa.ResourceManager("@py")
    start = time.perf_counter()
    small = connect(manager, small_resource)
    identify = time.perf_counter() - start

    step = time.perf_counter()
    for _ in range(10):
        vpp(small)
    measurements = time.perf_counter() - step

    step = time.perf_counter()
    small_points = len(waveform(small)[0])
    waveform_16k = time.perf_counter() - step

    step = time.perf_counter()
    large = connect(manager, large_resource)
    large_points = len(waveform(large)[0])
    waveform_1m = time.perf_counter() - step
    print(json.dumps({"identify": identify * 1e3, "measurements": measurements * 1e3,
                      "waveform_16k": waveform_16k * 1e3, "waveform_1m": waveform_1m * 1e3,
                      "points": [small_points, large_points]}))


if __name__ == "__main__":
    main()
