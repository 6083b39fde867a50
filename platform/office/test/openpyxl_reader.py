#!/usr/bin/env python3
"""An independent reader and writer of workbooks for the office tests.

  openpyxl_reader.py dump FILE      prints the workbook as JSON: sheet names, the active
                                    sheet, and per sheet its cells (value, number format,
                                    bold, underline, horizontal alignment) and column widths
  openpyxl_reader.py foreign FILE   writes a workbook as openpyxl writes one: two sheets with
                                    values, styles, a merged range and a defined name
"""
import json
import sys

import openpyxl
from openpyxl.styles import Alignment, Font
from openpyxl.workbook.defined_name import DefinedName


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
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths})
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


if __name__ == "__main__":
    {"dump": dump, "foreign": foreign}[sys.argv[1]](sys.argv[2])
