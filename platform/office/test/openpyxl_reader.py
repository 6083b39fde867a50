#!/usr/bin/env python3
"""An independent reader and writer of workbooks for the office tests.

  openpyxl_reader.py dump FILE      prints the workbook as JSON: sheet names, the active
                                    sheet, and per sheet its cells (value, number format,
                                    bold, underline, horizontal alignment), column widths,
                                    charts (type, title, legend, axes, series) and pictures
                                    (anchor, size)
  openpyxl_reader.py foreign FILE   writes a workbook as openpyxl writes one: two sheets with
                                    values, styles, a merged range and a defined name
  openpyxl_reader.py drawn FILE     writes a workbook as openpyxl writes one with a scatter
                                    chart and a picture on its sheet "Data"
  openpyxl_reader.py picture FILE   writes a small red PNG picture

Warnings are errors: a part openpyxl would drop fails the command.
"""
import json
import sys

import io
import warnings

import openpyxl
from openpyxl.chart import Reference, ScatterChart, Series
from openpyxl.drawing.image import Image
from openpyxl.styles import Alignment, Font
from openpyxl.workbook.defined_name import DefinedName
from PIL import Image as PILImage


def rich_text(title):
    if title is None or title.tx is None or title.tx.rich is None:
        return None
    return "".join(run.t for p in title.tx.rich.p for run in (p.r or []))


def anchor(a):
    def point(m):
        return {"col": m.col, "colOff": m.colOff, "row": m.row, "rowOff": m.rowOff}
    out = {"from": point(a._from)}
    if getattr(a, "to", None) is not None:
        out["to"] = point(a.to)
    return out


def axis(a):
    return {
        "title": rich_text(a.title),
        "min": a.scaling.min,
        "max": a.scaling.max,
        "major_tick": a.majorTickMark,
        "minor_tick": a.minorTickMark,
        "labels": a.tickLblPos,
    }


def color(fill):
    if fill is None or fill.srgbClr is None:
        return None
    return getattr(fill.srgbClr, "val", fill.srgbClr)


def series(s):
    marker = s.marker
    line = s.spPr.ln if s.spPr is not None else None
    return {
        "x": s.xVal.numRef.f if s.xVal is not None and s.xVal.numRef is not None else None,
        "y": s.yVal.numRef.f,
        "line": "none" if line is not None and line.noFill else "",
        "marker": marker.symbol if marker is not None else None,
        "marker_size": marker.size if marker is not None else None,
        "marker_fill": color(marker.spPr.solidFill) if marker is not None and marker.spPr is not None else None,
        "marker_line": color(marker.spPr.ln.solidFill)
        if marker is not None and marker.spPr is not None and marker.spPr.ln is not None else None,
        "smooth": bool(s.smooth),
    }


def chart(c):
    return {
        "type": c.tagname,
        "style": getattr(c, "scatterStyle", None),
        "title": rich_text(c.title),
        "legend": c.legend is not None,
        "x_axis": axis(c.x_axis),
        "y_axis": axis(c.y_axis),
        "series": [series(s) for s in c.series],
        "anchor": anchor(c.anchor),
    }


def image(i):
    return {"anchor": anchor(i.anchor), "format": i.format, "width": i.width, "height": i.height}


def dump(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        cells = {}
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                cells[cell.coordinate] = {
                    "value": cell.value,
                    "number_format": cell.number_format,
                    "bold": bool(cell.font.b),
                    "underline": cell.font.u or "",
                    "horizontal": cell.alignment.horizontal or "",
                }
        widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths,
                       "charts": [chart(c) for c in sheet._charts], "images": [image(i) for i in sheet._images]})
    json.dump({"active": book.active.title, "sheets": sheets}, sys.stdout)


def foreign(path):
    book = openpyxl.Workbook()
    first = book.active
    first.title = "Data"
    first["A1"] = "Label"
    first["A1"].font = Font(bold=True)
    first["B2"] = 3.25
    first["B2"].alignment = Alignment(horizontal="right")
    first.merge_cells("C1:D1")
    first.column_dimensions["A"].width = 30
    second = book.create_sheet("Second")
    second["A1"] = "second sheet"
    second.title = "Second"
    book.defined_names.append(DefinedName("DataLocal", localSheetId=1, attr_text="Second!$A$1"))
    book.active = 1
    book.save(path)


def red_png(path_or_stream):
    PILImage.new("RGB", (64, 48), (200, 30, 30)).save(path_or_stream, format="PNG")


def drawn(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Data"
    for i in range(1, 21):
        sheet.append([i, i * i])
    squares = ScatterChart()
    squares.title = "Squares"
    squares.series.append(Series(Reference(sheet, min_col=2, min_row=1, max_row=20),
                                 Reference(sheet, min_col=1, min_row=1, max_row=20)))
    sheet.add_chart(squares, "D2")
    png = io.BytesIO()
    red_png(png)
    sheet.add_image(Image(png), "D20")
    book.save(path)


if __name__ == "__main__":
    warnings.simplefilter("error")
    {"dump": dump, "foreign": foreign, "drawn": drawn, "picture": red_png}[sys.argv[1]](sys.argv[2])
