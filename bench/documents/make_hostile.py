#!/usr/bin/env python3
"""Writes the worst cases of the documents benchmark into a directory: small or ordinary-looking
files that ask a reader for as much time or memory as their format lets them, each within the
intake limits. Each name says what it holds."""
import os
import sys
import zipfile
import zlib

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
P = ('xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
     'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
XML = '<?xml version="1.0" encoding="UTF-8"?>'


def write_zip(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def docx(path, body, styles="", numbering=""):
    parts = {"word/document.xml": f"{XML}<w:document {W}><w:body>{body}</w:body></w:document>"}
    if styles:
        parts["word/styles.xml"] = f"{XML}<w:styles {W}>{styles}</w:styles>"
    if numbering:
        parts["word/numbering.xml"] = f"{XML}<w:numbering {W}>{numbering}</w:numbering>"
    write_zip(path, parts)


def pptx(path, slide_ids, slides, presentation_body=None, extra=None):
    rels = "".join(f'<Relationship Id="rId{n}" Type="http://schemas.openxmlformats.org/'
                   f'officeDocument/2006/relationships/slide" Target="slides/{name}"/>'
                   for n, name in enumerate(slides, 1))
    body = presentation_body or ("<p:sldIdLst>" + "".join(
        f'<p:sldId id="{256 + i}" r:id="rId{n}"/>' for i, n in enumerate(slide_ids)) +
        "</p:sldIdLst>")
    parts = {
        "ppt/presentation.xml": f"{XML}<p:presentation {P}>{body}</p:presentation>",
        "ppt/_rels/presentation.xml.rels":
            f'{XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
            f'relationships">{rels}</Relationships>',
    }
    for name, xml in slides.items():
        parts[f"ppt/slides/{name}"] = xml
    parts.update(extra or {})
    write_zip(path, parts)


def slide(shapes):
    return f"{XML}<p:sld {P}><p:cSld><p:spTree>{shapes}</p:spTree></p:cSld></p:sld>"


def text_shape(paragraphs):
    paras = "".join(f"<a:p><a:r><a:t>{t}</a:t></a:r></a:p>" for t in paragraphs)
    return f"<p:sp><p:txBody>{paras}</p:txBody></p:sp>"


def write_pdf_pages(path, pages, content=b"BT /F1 11 Tf 56 790 Td (A line of text on a page) Tj ET"):
    """A PDF of that many pages, each drawing `content` through one shared content stream,
    compressed."""
    packed = zlib.compress(content, 9)
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
               3: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               4: b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(packed) + packed +
                  b"\nendstream"}
    for n in range(pages):
        objects[5 + n] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources "
                          b"<< /Font << /F1 3 0 R >> >> /Contents 4 0 R >>")
    kids = " ".join(f"{5 + n} 0 R" for n in range(pages))
    objects[2] = f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>".encode()
    with open(path, "wb") as out:
        out.write(b"%PDF-1.4\n")
        offsets = {}
        for number in sorted(objects):
            offsets[number] = out.tell()
            out.write(f"{number} 0 obj\n".encode() + objects[number] + b"\nendobj\n")
        xref = out.tell()
        count = max(objects) + 1
        out.write(f"xref\n0 {count}\n0000000000 65535 f \n".encode())
        for number in range(1, count):
            out.write(f"{offsets[number]:010d} 00000 n \n".encode())
        out.write(f"trailer\n<< /Size {count} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode())


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    at = lambda name: os.path.join(out, name)
    depth = 100_000

    # Word: one run nested in itself, none with run properties.
    docx(at("nested-runs.docx"), "<w:p>" + "<w:r>" * depth + "<w:t>x</w:t>" + "</w:r>" * depth +
         "</w:p>")
    # Word: run properties nested in run properties.
    docx(at("nested-run-properties.docx"),
         "<w:p>" + "<w:r><w:rPr>" * depth + "</w:rPr></w:r>" * depth + "<w:r><w:t>x</w:t></w:r>"
         "</w:p>")
    # Word: three parts of about 99 MB each, all of them paragraphs and styles.
    para = "<w:p><w:r><w:t>Some words of text here</w:t></w:r></w:p>"
    style = '<w:style w:styleId="S"><w:name w:val="n"/></w:style>'
    level = '<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"/></w:abstractNum>'
    part = 99 * 1000 * 1000
    docx(at("three-large-parts.docx"), para * (part // len(para)), style * (part // len(style)),
         level * (part // len(level)))
    # Word: more styles than Word itself keeps.
    docx(at("many-styles.docx"), "<w:p><w:r><w:t>x</w:t></w:r></w:p>",
         "".join(f'<w:style w:styleId="S{i}"><w:name w:val="n{i}"/></w:style>'
                 for i in range(1_400_000)))
    # Word: millions of one-letter paragraphs.
    docx(at("many-paragraphs.docx"), "<w:p><w:r><w:t>x</w:t></w:r></w:p>" * 3_000_000)
    # Word: one table of a few rows, each cell spanning the widest columns.
    cell = '<w:tc><w:tcPr><w:gridSpan w:val="63"/></w:tcPr></w:tc>'
    docx(at("wide-table.docx"), "<w:tbl>" + ("<w:tr>" + cell * 5000 +
         "<w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr>") * 200 + "</w:tbl>")

    # PowerPoint: one slide of 2,000 paragraphs, listed 10,000 times.
    pptx(at("repeated-slide.pptx"), [1] * 10_000,
         {"slide1.xml": slide(text_shape(["Slide text"] * 2000))})
    # PowerPoint: slide ids nested in each other.
    pptx(at("nested-slide-ids.pptx"), [], {"slide1.xml": slide(text_shape(["x"]))},
         presentation_body='<p:sldIdLst>' + '<p:sldId id="256" r:id="rId1">' * 50_000 +
         "</p:sldId>" * 50_000 + "</p:sldIdLst>")
    # PowerPoint: shapes nested in shapes, none with a placeholder.
    pptx(at("nested-shapes.pptx"), [1],
         {"slide1.xml": slide("<p:sp>" * 50_000 + "</p:sp>" * 50_000 + text_shape(["x"]))})
    # PowerPoint: notes whose shapes nest 50,000 deep before the body placeholder.
    notes = (f'{XML}<p:notes {P}><p:cSld><p:spTree>' + "<p:sp>" * 50_000 + "</p:sp>" * 50_000 +
             '<p:sp><p:nvSpPr><p:nvPr><p:ph type="body"/></p:nvPr></p:nvSpPr><p:txBody><a:p><a:r>'
             '<a:t>notes</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:notes>')
    pptx(at("nested-notes.pptx"), [1], {"slide1.xml": slide(text_shape(["x"]))},
         extra={"ppt/slides/_rels/slide1.xml.rels":
                '<Relationships><Relationship Id="rId1" Type="http://x/notesSlide" '
                'Target="../notesSlides/notesSlide1.xml"/></Relationships>',
                "ppt/notesSlides/notesSlide1.xml": notes})
    # PowerPoint: many slides of many short paragraphs.
    pptx(at("many-slides.pptx"), list(range(1, 2001)),
         {f"slide{n}.xml": slide(text_shape(["x"] * 2000)) for n in range(1, 2001)})

    # Markdown: many one-letter list items, a wide table, deep quotes and lists.
    with open(at("many-items.md"), "w") as f:
        f.write("- x\n" * 2_000_000)
    with open(at("wide-table.md"), "w") as f:
        columns = 20_000
        f.write("|" + "a|" * columns + "\n|" + "-|" * columns + "\n" + "|x|\n" * 400)
    with open(at("deep-quotes.md"), "w") as f:
        f.write(">" * 100_000 + " x\n")
    with open(at("deep-lists.md"), "w") as f:
        f.write("".join("  " * i + "- x\n" for i in range(2000)))
    # Markdown: a table as wide as a line may be, and rows enough to fill the parser's memory.
    with open(at("wide-rows.md"), "w") as f:
        f.write(("|" + "a|" * 999 + "\n") + "|" + "-|" * 999 + "\n" + ("|" + "x|" * 999 + "\n") * 100_000)
    with open(at("emphasis.md"), "w") as f:
        f.write("*a " * 2_000_000 + "\n")

    # Just within the reading limits: these are read.
    docx(at("limit-lines.docx"), "<w:p><w:r><w:t>Some words</w:t></w:r></w:p>" * 495_000)
    with open(at("limit-text.md"), "w") as f:
        f.write(("Some words of text in a paragraph that goes on for a while. " * 5 + "\n\n") *
                52_000)
    with open(at("limit-lines.txt"), "w") as f:
        f.write("Some words of text on one line\n" * 499_000)
    write_pdf_pages(at("limit-pages.pdf"), 100_000)

    # Plain text and RTF of 200 MB.
    with open(at("large.txt"), "w") as f:
        line = "Some words of text on one line of a long file\n"
        f.write(line * (200 * 1000 * 1000 // len(line)))
    with open(at("one-letter-lines.txt"), "w") as f:
        f.write("x\n" * (100 * 1000 * 1000))
    with open(at("large.rtf"), "w") as f:
        f.write("{\\rtf1 ")
        f.write("Some words of text in one paragraph\\par " * (200 * 1000 * 1000 // 41))
        f.write("}")
    with open(at("table-cells.rtf"), "w") as f:
        f.write("{\\rtf1 ")
        f.write(("\\intbl x\\cell " * 1000 + "\\row ") * 10_000)
        f.write("}")
    write_pdf_pages(at("pages-1m.pdf"), 1_000_000)
    # PDF: a page of three million pieces of text, and twenty pages of 900,000 each, all in a
    # few kilobytes of compressed drawing.
    shows = b"BT /F1 10 Tf 20 700 Td " + b"(ab) Tj " * 3_000_000 + b"ET"
    write_pdf_pages(at("drawing-bomb.pdf"), 1, shows)
    write_pdf_pages(at("drawing-pages.pdf"), 20, b"BT /F1 10 Tf 20 700 Td " + b"(ab) Tj " * 900_000 + b"ET")
    with open(at("nul-escapes.rtf"), "w") as f:
        f.write("{\\rtf1 before\\'00after\\par}")


if __name__ == "__main__":
    main()
