// Test helpers of the document readers: fixtures, in-memory archives and a compact text form of
// what a reader gives, so expectations read like the document.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/documents/document.h"
#include "core/structure/text_utils.h"
#include "tests/support/zip_archive.h"

namespace vantu::documents::testing {

inline QByteArray fixture(const QString& name) {
  QFile file(VANTU_SOURCE_DIR "/tests/fixtures/documents/" + name);
  if (!file.open(QIODevice::ReadOnly)) qFatal("no fixture %s", qPrintable(name));
  return file.readAll();
}

using vantu::testing::make_zip;

inline const char kWordNamespaces[] =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A Word file whose body holds `body`, with optional styles and numbering parts (their inner
// XML).
inline QByteArray make_docx(const QString& body, const QString& styles = {},
                            const QString& numbering = {}) {
  std::vector<std::pair<QString, QByteArray>> entries = {
      {"word/document.xml", QString("<w:document %1><w:body>%2</w:body></w:document>")
                                .arg(kWordNamespaces, body)
                                .toUtf8()}};
  if (!styles.isEmpty()) {
    entries.push_back(
        {"word/styles.xml",
         QString("<w:styles %1>%2</w:styles>").arg(kWordNamespaces, styles).toUtf8()});
  }
  if (!numbering.isEmpty()) {
    entries.push_back(
        {"word/numbering.xml",
         QString("<w:numbering %1>%2</w:numbering>").arg(kWordNamespaces, numbering).toUtf8()});
  }
  return make_zip(entries);
}

inline int indent_of(const structure::BlockLine& line) {
  return int(std::lround((line.box.x - 0.02) / 0.024));
}

// One text per block: "heading 2: Text", "paragraph: Text", "list ordered: a | >b" (one ">"
// per indent level), "table: a, b / c, d", "code: raw\nraw", "caption: Text"; and per lines
// segment "lines text: a | b".
inline QStringList summary(const DocumentPages& pages) {
  QStringList out;
  for (const auto& page : pages) {
    for (const auto& segment : page.segments) {
      if (segment.kind == DocumentSegment::Kind::Lines) {
        QStringList texts;
        for (const auto& line : segment.lines) texts << line.text;
        out << "lines " + segment.source + ": " + texts.join(" | ");
        continue;
      }
      for (const auto& block : segment.blocks) {
        const QString type = QString::fromLatin1(structure::block_type_name(block.type).data());
        if (block.type == structure::BlockType::Heading) {
          out << QString("heading %1: %2")
                     .arg(block.level.value_or(0))
                     .arg(structure::blockText(block));
        } else if (block.type == structure::BlockType::List) {
          QStringList items;
          for (const auto& line : block.lines) {
            items << QString(indent_of(line), '>') + line.text;
          }
          out << QString("list %1: %2")
                     .arg(block.ordered.value_or(false) ? "ordered" : "unordered",
                          items.join(" | "));
        } else if (block.type == structure::BlockType::Table) {
          QStringList rows;
          for (const auto& row : structure::tableCells(block)) rows << row.join(", ");
          out << "table: " + rows.join(" / ");
        } else if (block.type == structure::BlockType::Code) {
          out << "code: " + structure::codeText(block);
        } else {
          out << type + ": " + structure::blockText(block);
        }
      }
    }
  }
  return out;
}

}  // namespace vantu::documents::testing
