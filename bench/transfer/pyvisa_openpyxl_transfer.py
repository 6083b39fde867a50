"""The transfer of the peer benchmark done with PyVISA (pure-Python backend) and openpyxl:
the work of one "zdx transfer" in oscilloscope mode with the default items, against an
instrument served over TCP (zdx sim serve). It sends the same exchanges the server makes
for it (identification, the channel checks, the 16k-point waveform as a binary block scaled
by its preamble, the general information, trace configuration, time and amplitude measures,
markers, the histogram when the instrument shows one), writes a new sheet in the same
layout (waveform in A and B from row 1, headings centred, items in C as label above value,
group headings bold and underlined, engineering units, widened columns) with a scatter
chart over the waveform, and saves the workbook as a new file.

    /usr/bin/python3 pyvisa_openpyxl_transfer.py TCPIP0::127.0.0.1::5025::SOCKET OUT.xlsx

Prints one JSON object: the wall time of each step in milliseconds (interpreter start-up
and imports are in the process time the caller measures).
"""
import datetime
import json
import os
import sys
import time

import pyvisa
import openpyxl
from openpyxl.styles import Alignment, Font

# The scatter chart of the office benchmark's openpyxl sheet, and the waveform read of the
# LAN benchmark's PyVISA job.
sys.path[:0] = [os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lan")]
from openpyxl_sheet import scatter_chart  # noqa: E402
import pyvisa_job  # noqa: E402

NO_DATA = 9.99999e37
CHANNEL = 1  # as the LAN job, whose channel check and waveform read this uses

# Engineering units: (smallest magnitude, factor, text), largest first; the last step takes
# every smaller magnitude. A zero keeps the first step of the "small" families.
SMALL = lambda u: [(1, 1, f" ({u})"), (1e-3, 1e3, f" (m{u})"), (1e-6, 1e6, f" (\u00b5{u})"),
                   (1e-9, 1e9, f" (n{u})"), (0, 1e12, f" (p{u})")]
SECONDS, VOLTS = SMALL("S"), SMALL("V")
SECONDS[0] = (1, 1, " (Sec)")
HERTZ = [(1e9, 1e-9, " (GHz)"), (1e6, 1e-6, " (MHz)"), (1e3, 1e-3, " (kHz)"), (0, 1, " (Hz)")]
HITS = [(1e9, 1e-9, " (GHits)"), (1e6, 1e-6, " (MHits)"), (1e3, 1e-3, " (KHits)"), (0, 1, " (Hits)")]
PERCENT = " (%)"


def scale(family, value):
    if value == 0 and family[0][0] == 1:
        return value, family[0][2]
    for i, (start, factor, text) in enumerate(family):
        if abs(value) >= start or i == len(family) - 1:
            return value * factor, text
    return value, ""


def per_division(units):
    return f" ({units[units.index('(') + 1:units.index(')')]}/div)"


class Scope:
    def __init__(self, resource):
        self.io = pyvisa_job.open_socket_session(pyvisa.ResourceManager("@py"), resource)
        self.identity = self.io.query("*IDN?").strip().split(",")
        if len(self.identity) != 4:
            raise RuntimeError(f"not an identification: {self.identity}")
        self.io.query("*OPT?")

    def query(self, message):
        return self.io.query(message).strip()

    def reading(self, message):
        """A number, without the result code that follows it while results are sent."""
        return float(self.query(message).split(",")[0])

    def write(self, message):
        self.io.write(message)

    def mode(self):
        return self.query(":SYST:MODE?")

    def channel_on(self):
        if not pyvisa_job.channel_on(self.io):
            raise RuntimeError(f"channel {CHANNEL} is off")

    def measure(self, query):
        """A measurement with its result code, the channel as its source."""
        self.channel_on()
        was_on = self.query(":MEAS:SEND?") == "1"
        self.write(":MEAS:SEND ON")
        self.write(f":MEAS:SOUR CHAN{CHANNEL}")
        value = self.reading(query)
        if not was_on:
            self.write(":MEAS:SEND OFF")
        return value

    def waveform(self):
        self.write(f":WAV:SOUR  CHAN{CHANNEL}")
        int(self.query(":WAV:POIN?"))
        self.write(":DIG")
        times, volts = pyvisa_job.waveform(self.io)
        return times.tolist(), volts.tolist()


class Writer:
    """Label above value, three rows an item, in one column of the sheet."""

    def __init__(self, sheet, column):
        self.sheet, self.column, self.row = sheet, column, 1
        self.centre = Alignment(horizontal="center")
        self.heading_font = Font(bold=True, underline="single")

    def cell(self, row, value):
        cell = self.sheet.cell(row=row, column=self.column, value=value)
        cell.alignment = self.centre
        return cell

    def group(self, text):
        self.cell(self.row, text).font = self.heading_font
        self.row += 2

    def line(self, text, advance=1):
        self.cell(self.row, text)
        self.cell(self.row + 1, "")
        self.row += advance

    def item(self, label, value, units=""):
        self.cell(self.row, label + units)
        self.cell(self.row + 1, value)
        self.row += 3

    def value(self, label, reading, family, no_data="N/A"):
        if reading == NO_DATA:
            return self.item(label, no_data)
        if family == PERCENT:
            return self.item(label, reading, PERCENT)
        value, units = scale(family, reading)
        self.item(label, value, units)


def transfer(scope, book, now):
    steps = {}
    step = time.perf_counter()
    name = f"{now:%b} {now.day}, {now.year} {now.hour}h {now.minute}m {now.second}s"
    sheet = book.create_sheet(name, 0)
    book.active = 0
    if scope.mode() != "OSC":
        raise RuntimeError("the instrument is not in oscilloscope mode")
    # The default items: the histogram's only while the instrument shows one.
    scope.channel_on()
    histogram = scope.query(":HIST:MODE?") != "OFF"
    scope.mode()
    times, volts = scope.waveform()
    steps["waveform"] = (time.perf_counter() - step) * 1e3

    step = time.perf_counter()
    centre = Alignment(horizontal="center")
    for column, heading, values in ((1, "Time", times), (2, f"Chan{CHANNEL}", volts)):
        sheet.cell(row=1, column=column, value=heading).alignment = centre
        for row, v in enumerate(values, start=2):
            sheet.cell(row=row, column=column, value=v).alignment = centre
        sheet.column_dimensions[openpyxl.utils.get_column_letter(column)].width = 8.43 * 2
    sheet.column_dimensions["C"].width = 8.43 * 3.5
    steps["waveform_cells"] = (time.perf_counter() - step) * 1e3

    step = time.perf_counter()
    out = Writer(sheet, 3)
    out.group("General Information")
    manufacturer, model, serial, firmware = scope.identity
    out.line(manufacturer)
    out.line(f"Ormelin ZDX {model}")
    out.line(f"Version:  {firmware}")
    out.line(f"Serial Number: {serial}", 2)
    for side, which in (("Right", "RMOD"), ("Left", "LMOD")):
        out.line(f"{side} Module")
        module = scope.query(f":MOD? {which}")
        if module[:3] in ("Not", "NOT"):
            out.line("Model: None")
            out.line("Serial Number: None", 2)
        else:
            out.line(f"Model: {module}")
            out.line(f"Serial Number: {scope.query(f':SER? {which}')}", 2)
    out.line("Oscilloscope Mode", 2)
    out.line(name, 2)

    out.group("Trace Configuration")
    units = scope.query(":TIM:UNITS?")
    value, text = scale(SECONDS, scope.reading(f":TIM:SCAL? {units}"))
    out.item("Time Base Scale", value, per_division(text))
    out.value("Time Base Delay", scope.reading(f":TIM:POS? {units}"), SECONDS)
    scope.query(":WAV:YUN?")
    value, text = scale(VOLTS, scope.reading(f":CHAN{CHANNEL}:SCAL?"))
    out.item(f"Chn {CHANNEL} Scale {per_division(text)}", value)
    out.value(f"Chn {CHANNEL} Offset ", scope.reading(f":CHAN{CHANNEL}:OFFS?"), VOLTS)

    out.group(f"Time Measures ( Chn {CHANNEL} )")
    for label, query, family in (("Rise Time", ":MEAS:RIS? ", SECONDS), ("Fall Time", ":MEAS:FALL? ", SECONDS),
                                 ("Period", ":MEAS:PER? ", SECONDS), ("Jitter RMS", ":MEAS:CGR:JITT? RMS", SECONDS),
                                 ("Jitter p-p", ":MEAS:CGR:JITT? PP", SECONDS), ("Frequency", ":MEAS:FREQ? ", HERTZ),
                                 ("Positive Pulse Width", ":MEAS:PWID? ", SECONDS),
                                 ("Negative Pulse Width", ":MEAS:NWID? ", SECONDS),
                                 ("Duty Cycle", ":MEAS:DUTY? ", PERCENT)):
        if label in ("Rise Time", "Fall Time"):
            scope.mode()  # these two also measure TDR responses
        out.value(label, scope.measure(query), family)

    out.group(f"Amplitude Measures ( Chn {CHANNEL} )")
    out.value("Overshoot", scope.measure(":MEAS:OVER? "), PERCENT)
    power = scope.reading(f":MEAS:APOW? DEC, CHAN{CHANNEL} ")
    out.item("AveragePower", power, " (dBm)") if power != NO_DATA else out.item("AveragePower", "N/A")
    for label, query in (("V amplitude", ":MEAS:VAMP? "), ("V Peak to Peak", ":MEAS:VPP? ")):
        reading = scope.measure(query)
        scope.query(":WAV:YUN?")
        out.value(label, reading, VOLTS)
    for label, kind in (("AC V RMS", "AC"), ("DC V RMS", "DC")):
        reading = scope.reading(f":MEAS:VRMS? CYCL, {kind}, CHAN{CHANNEL}")
        scope.query(":WAV:YUN?")
        out.value(label, reading, VOLTS)
    for label, query in (("V Top", ":MEAS:VTOP? "), ("V Base", ":MEAS:VBASE? "), ("V Max", ":MEAS:VMAX? "),
                         ("V Min", ":MEAS:VMIN? ")):
        reading = scope.measure(query)
        scope.query(":WAV:YUN?")
        out.value(label, reading, VOLTS)

    out.group("Markers")
    off = False
    for n in (1, 2):
        source = scope.query(f":MARK:X{n}Y{n}?")
        scope.write(f":WAV:SOUR  {source}")
        for axis, family in ((f"x{n}", SECONDS), (f"y{n}", VOLTS)):
            reading = scope.reading(f":MARK:{axis.upper()}P?")
            if reading == NO_DATA:
                off = True
                out.item(axis, "Off")
            else:
                out.value(f"{axis} ", reading, family)
    dx = None if off else scope.reading(":MARK:XDEL?")
    out.value("DeltaX", NO_DATA if dx is None else dx, SECONDS)
    out.value("DeltaY", NO_DATA if off else scope.reading(":MARK:YDEL?"), VOLTS)
    scope.mode()
    out.value("1/DeltaX", 1 / dx if dx and dx != NO_DATA else NO_DATA, HERTZ)

    if histogram:
        out.group("Histogram Measures")
    for label, query, family in (("Mean", "MEAN", VOLTS), ("Median", "MED", VOLTS), ("Hits", "HITS", HITS),
                                 ("Standard Deviation", "STDD", VOLTS), ("Mean += 1SD", "M1S", PERCENT),
                                 ("Mean += 2SD", "M2S", PERCENT), ("Mean += 3SD", "M3S", PERCENT),
                                 ("Peak", "PEAK", HITS), ("P-P", "PP", VOLTS)) if histogram else ():
        out.value(label, scope.reading(f":MEAS:HIST:{query}?"), family, "No data")
    steps["items"] = (time.perf_counter() - step) * 1e3

    step = time.perf_counter()
    scope.mode()
    y_units = scope.query(":WAV:YUN?")
    y_title = "Voltage (V)" if y_units.startswith("V") else "Power (W)" if y_units.startswith("W") else ""
    chart = scatter_chart(sheet, 1, 2, len(times), (times[0], times[-1]), f"Ormelin ZDX ({model})", y_title)
    sheet.add_chart(chart, "H10")
    steps["chart"] = (time.perf_counter() - step) * 1e3
    return steps


def main():
    resource, path = sys.argv[1:3]
    start = time.perf_counter()
    scope = Scope(resource)
    connect = (time.perf_counter() - start) * 1e3
    book = openpyxl.Workbook()
    steps = transfer(scope, book, datetime.datetime.now())
    step = time.perf_counter()
    book.save(path)
    steps["save"] = (time.perf_counter() - step) * 1e3
    steps["connect"] = connect
    steps["points"] = book.active.max_row - 1
    print(json.dumps(steps))


if __name__ == "__main__":
    main()
