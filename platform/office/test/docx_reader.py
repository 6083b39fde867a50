#!/usr/bin/env python3
"""An independent reader of documents for the office tests.

  docx_reader.py dump FILE   prints the document as JSON: per body paragraph its text and
                             the sizes (EMU) of the inline pictures it holds, and the
                             content type of each picture's part
"""
import json
import sys

import docx
from docx.oxml.ns import qn


def dump(path):
    document = docx.Document(path)
    paragraphs = []
    for paragraph in document.paragraphs:
        pictures = []
        for inline in paragraph._p.iter(qn("wp:inline")):
            extent = inline.find(qn("wp:extent"))
            blip = inline.find(".//" + qn("a:blip"))
            part = document.part.related_parts[blip.get(qn("r:embed"))]
            pictures.append({"cx": int(extent.get("cx")), "cy": int(extent.get("cy")),
                             "content_type": part.content_type, "bytes": len(part.blob)})
        paragraphs.append({"text": paragraph.text, "pictures": pictures})
    json.dump({"paragraphs": paragraphs, "inline_shapes": len(document.inline_shapes)}, sys.stdout)


if __name__ == "__main__":
    {"dump": dump}[sys.argv[1]](sys.argv[2])
