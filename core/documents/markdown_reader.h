// Markdown carries its whole structure: headings, paragraphs, lists, tables and code become
// blocks directly, through the GitHub-flavoured parser with tables, task lists and strikethrough.
#pragma once

#include <QByteArray>
#include <QString>

#include "core/documents/document.h"

namespace vantu::documents {

// One page "Document" with one blocks segment (possibly empty: intake then reports no text).
// A leading front-matter block is not read. Never throws on any text.
DocumentPages readMarkdown(const QString& text);

// readMarkdown of decodeText(bytes). Throws as decodeText.
DocumentPages read_markdown_file(const QByteArray& bytes);

// &amp; &lt; &gt; &quot; and &#39; replaced by their characters; other entities left.
QString decodeEntities(QString text);

}  // namespace vantu::documents
