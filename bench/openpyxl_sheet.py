#!/usr/bin/env python3
"""The office benchmark's reference: the sheet of one transfer written with openpyxl.

  openpyxl_sheet.py FILE POINTS ITEMS   writes a workbook with a sheet holding a two-column
                                        waveform of POINTS points from B3 (headings, centred,
                                        "0.00E+00", columns widened), ITEMS label/value pairs
                                        beside it and a scatter chart of the waveform, and
                                        prints the seconds that took, interpreter start-up
                                        and imports left out
"""
import math
import sys
import time

import openpyxl
from openpyxl.chart import Reference, ScatterChart, Series
from openpyxl.chart.marker import Marker
from openpyxl.styles import Alignment, Font


def scatter_chart(sheet, time_column, first_row, points, x_range, title, y_title):
    """The chart of a transfer: the waveform's time column and the one after it, points rows
    from first_row, as circles of size 2 without lines; x_range is (minimum, maximum); no
    legend, ticks inside, labels low."""
    chart = ScatterChart()
    chart.title = title
    chart.legend = None
    chart.x_axis.title = "Time (Sec)"
    chart.y_axis.title = y_title
    chart.x_axis.scaling.min, chart.x_axis.scaling.max = x_range
    chart.x_axis.majorTickMark = "in"
    chart.x_axis.minorTickMark = "none"
    chart.x_axis.tickLblPos = "low"
    last_row = first_row + points - 1
    series = Series(Reference(sheet, min_col=time_column + 1, min_row=first_row, max_row=last_row),
                    Reference(sheet, min_col=time_column, min_row=first_row, max_row=last_row))
    series.marker = Marker(symbol="circle", size=2)
    series.marker.graphicalProperties.solidFill = "FFFF00"
    series.marker.graphicalProperties.line.solidFill = "FFFF00"
    series.graphicalProperties.line.noFill = True
    series.smooth = False
    chart.series.append(series)
    return chart


def write(path, points, items):
    centre = Alignment(horizontal="center")
    book = openpyxl.Workbook()
    sheet = book.create_sheet("Run 1", 0)
    book.active = 0
    for column, heading in ((2, "Time"), (3, "Chan 1")):
        cell = sheet.cell(row=3, column=column, value=heading)
        cell.alignment = centre
        cell.number_format = "0.00E+00"
    for i in range(1, points + 1):
        for column, value in ((2, i * 1e-11), (3, 0.05 * math.sin(i / 8.0))):
            cell = sheet.cell(row=3 + i, column=column, value=value)
            cell.alignment = centre
            cell.number_format = "0.00E+00"
    sheet.column_dimensions["B"].width = 16.86
    sheet.column_dimensions["C"].width = 16.86
    sheet.column_dimensions["D"].width = 29.505
    heading = sheet.cell(row=3, column=4, value="Amplitude")
    heading.alignment = centre
    heading.font = Font(bold=True, underline="single")
    for k in range(1, items + 1):
        label = sheet.cell(row=3 + 3 * k - 1, column=4, value="Item %d (V)" % k)
        label.alignment = centre
        value = sheet.cell(row=3 + 3 * k, column=4, value=k / 1000.0)
        value.alignment = centre
        value.number_format = "0.00E+00"

    sheet.add_chart(scatter_chart(sheet, 2, 4, points, (1e-11, points * 1e-11), "Ormelin ZDX (47310)", "Voltage (V)"),
                    "G3")
    book.save(path)


if __name__ == "__main__":
    start = time.perf_counter()
    write(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
    print(time.perf_counter() - start)
