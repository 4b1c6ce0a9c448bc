#!/usr/bin/env python3
"""Writes the documents of the documents benchmark into a directory: a Word file, a Markdown file
and a text PDF of about 200 pages each, a PDF of about 200 MB, and plain-text files of 200 and
2,000 pages. Everything is generated here, so the benchmark needs no office suite."""
import os
import sys
import zipfile

WORDS = ("the quarterly numbers show steady growth across every region while support tickets "
         "fell and the new intake flow made reading documents faster for most teams").split()


def sentence(seed, length=14):
    words = [WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(length)]
    return " ".join(words).capitalize() + "."


def paragraph(seed, sentences=4):
    return " ".join(sentence(seed + i) for i in range(sentences))


def sections(pages):
    """Each page: a heading, two paragraphs, a list and a small table."""
    for page in range(pages):
        yield {
            "heading": f"Section {page + 1}: regional review",
            "paragraphs": [paragraph(page), paragraph(page + 11)],
            "items": [sentence(page + 20 + i, 8) for i in range(4)],
            "table": [["Region", "Sales", "Growth"]] +
                     [[f"Region {page}-{r}", str(100 + r * 7), f"{r}%"] for r in range(4)],
        }


def write_markdown(path, pages):
    with open(path, "w") as out:
        for s in sections(pages):
            out.write(f"## {s['heading']}\n\n")
            for p in s["paragraphs"]:
                out.write(p + "\n\n")
            for item in s["items"]:
                out.write(f"- {item}\n")
            out.write("\n")
            rows = s["table"]
            out.write("| " + " | ".join(rows[0]) + " |\n|" + "---|" * len(rows[0]) + "\n")
            for row in rows[1:]:
                out.write("| " + " | ".join(row) + " |\n")
            out.write("\n")


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write_docx(path, pages):
    w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'

    def para(text, style=None, num=None):
        props = ""
        if style:
            props += f'<w:pStyle w:val="{style}"/>'
        if num:
            props += f'<w:numPr><w:ilvl w:val="0"/><w:numId w:val="{num}"/></w:numPr>'
        return (f'<w:p><w:pPr>{props}</w:pPr><w:r><w:t xml:space="preserve">{xml_escape(text)}'
                "</w:t></w:r></w:p>")

    body = []
    for s in sections(pages):
        body.append(para(s["heading"], "Heading2"))
        body.extend(para(p) for p in s["paragraphs"])
        body.extend(para(item, num="1") for item in s["items"])
        rows = "".join("<w:tr>" + "".join(f"<w:tc>{para(c)}</w:tc>" for c in row) + "</w:tr>"
                       for row in s["table"])
        body.append(f"<w:tbl>{rows}</w:tbl>")
    document = f'<?xml version="1.0" encoding="UTF-8"?><w:document {w}><w:body>{"".join(body)}</w:body></w:document>'
    styles = (f'<?xml version="1.0" encoding="UTF-8"?><w:styles {w}><w:style w:type="paragraph" '
              'w:styleId="Heading2"><w:name w:val="heading 2"/><w:pPr><w:outlineLvl w:val="1"/>'
              "</w:pPr></w:style></w:styles>")
    numbering = (f'<?xml version="1.0" encoding="UTF-8"?><w:numbering {w}><w:abstractNum '
                 'w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/><w:lvlText '
                 'w:val="-"/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId '
                 'w:val="0"/></w:num></w:numbering>')
    content_types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
                     'openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
                     'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                     '<Default Extension="xml" ContentType="application/xml"/><Override '
                     'PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                     'officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/'
                     'styles.xml" ContentType="application/vnd.openxmlformats-officedocument.'
                     'wordprocessingml.styles+xml"/><Override PartName="/word/numbering.xml" '
                     'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.'
                     'numbering+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://'
            'schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
            'Target="word/document.xml"/></Relationships>')
    doc_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="'
                'http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" '
                'Target="styles.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.'
                'org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>'
                "</Relationships>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", content_types)
        z.writestr("_rels/.rels", rels)
        z.writestr("word/_rels/document.xml.rels", doc_rels)
        z.writestr("word/document.xml", document)
        z.writestr("word/styles.xml", styles)
        z.writestr("word/numbering.xml", numbering)


def pdf_text(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def write_pdf(path, pages, image_bytes=0):
    """A4 pages of Helvetica text lines; with image_bytes, each page also paints an uncompressed
    grey image of about that size (to make a large file whose pages still carry text)."""
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
               3: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
    kids = []
    side = int(image_bytes ** 0.5) if image_bytes else 0
    next_id = 4
    for s in sections(pages):
        lines = [s["heading"]]
        for p in s["paragraphs"]:
            words = p.split()
            for i in range(0, len(words), 12):
                lines.append(" ".join(words[i:i + 12]))
        lines += ["- " + item for item in s["items"]]
        lines += ["    ".join(row) for row in s["table"]]
        ops = ["BT /F1 11 Tf 14 TL 56 790 Td"]
        for line in lines:
            ops.append(f"({pdf_text(line)}) Tj T*")
        ops.append("ET")
        resources = "/Font << /F1 3 0 R >>"
        if side:
            image_id = next_id
            next_id += 1
            pixels = bytes((x * 7 + y) % 256 for y in range(1) for x in range(side)) * side
            objects[image_id] = (f"<< /Type /XObject /Subtype /Image /Width {side} /Height {side} "
                                 f"/ColorSpace /DeviceGray /BitsPerComponent 8 /Length {len(pixels)} >>\n"
                                 "stream\n").encode() + pixels + b"\nendstream"
            ops.append("q 100 0 0 100 400 50 cm /Im1 Do Q")
            resources += f" /XObject << /Im1 {image_id} 0 R >>"
        content = "\n".join(ops).encode("latin-1")
        content_id, page_id = next_id, next_id + 1
        next_id += 2
        objects[content_id] = (f"<< /Length {len(content)} >>\nstream\n".encode() + content +
                               b"\nendstream")
        objects[page_id] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources "
                            f"<< {resources} >> /Contents {content_id} 0 R >>").encode()
        kids.append(page_id)
    objects[2] = (f"<< /Type /Pages /Kids [{' '.join(f'{k} 0 R' for k in kids)}] "
                  f"/Count {len(kids)} >>").encode()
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


def write_text(path, pages):
    with open(path, "w") as out:
        for s in sections(pages):
            out.write(s["heading"] + "\n\n")
            for p in s["paragraphs"]:
                words = p.split()
                for i in range(0, len(words), 12):
                    out.write(" ".join(words[i:i + 12]) + "\n")
                out.write("\n")


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    write_markdown(os.path.join(directory, "report.md"), 200)
    write_docx(os.path.join(directory, "report.docx"), 200)
    write_pdf(os.path.join(directory, "report.pdf"), 200)
    write_pdf(os.path.join(directory, "large.pdf"), 200, image_bytes=1_000_000)
    write_text(os.path.join(directory, "pages-200.txt"), 200)
    write_text(os.path.join(directory, "pages-2000.txt"), 2000)


if __name__ == "__main__":
    main()
