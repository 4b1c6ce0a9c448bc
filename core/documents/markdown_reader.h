// Markdown carries its whole structure: headings, paragraphs, lists, tables and code become
// blocks directly, through the GitHub-flavoured parser with tables, task lists and strikethrough.
#pragma once

#include <QByteArray>
#include <QString>
#include <stop_token>

#include "core/documents/document.h"

namespace vantu::documents {

// One page "Document" with one blocks segment (possibly empty: intake then reports no text).
// A leading front-matter block is not read. Throws DocumentError "too_large" past the reading
// limits (a line of more than 1,000 table separators among them), and StoppedError when the stop
// token asks, looked at throughout.
DocumentPages readMarkdown(const QString& text, std::stop_token stop = {});

// readMarkdown of decodeText(bytes). Throws as both.
DocumentPages read_markdown_file(const QByteArray& bytes, std::stop_token stop = {});

// &amp; &lt; &gt; &quot; and &#39; replaced by their characters; other entities left.
QString decodeEntities(QString text);

}  // namespace vantu::documents
