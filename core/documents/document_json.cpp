/*
 * Turns what reading a document gives into JSON, in two ways. The full content is appended to one
 * growing string, each append function writing its own braces and handing its nested parts to the
 * next one down, from pages to segments to lines. Progress and the source record are small, so
 * they are built as JSON objects. The append functions only add to the end of the string they are
 * given, so they must run in the order the keys are to appear.
 */
#include "core/documents/document_json.h"

#include <utility>

#include "core/base/json_text.h"
#include "core/structure/tree_json.h"

namespace vantu::documents {
namespace {

std::string kind_name(DocumentKind kind) { return std::string(kind_info(kind).name); }

void append_text(std::string& out, const QString& text) {
  // Most texts are printable ASCII with nothing to escape, written as they are; any other goes
  // through UTF-8 and the escaping.
  const std::size_t start = out.size();
  out += '"';
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u >= 0x7F || u == '"' || u == '\\') {
      // Takes back the opening quote and whatever was copied so far, since append_string writes
      // the whole text again with its own quotes. For a"b the buffer holds "a when the inner quote
      // is met, and both characters go.
      out.resize(start);
      const QByteArray utf8 = text.toUtf8();
      json::append_string(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
      return;
    }
    out += char(u);
  }
  out += '"';
}

void append_line(std::string& out, const structure::InputLine& line) {
  out += R"({"id":)";
  out += std::to_string(line.id);
  out += R"(,"text":)";
  append_text(out, line.text);
  out += R"(,"box":)";
  json::append_box(out, line.box);
  out += R"(,"confidence":)";
  // A line without a confidence still gets the key, with null, so the four keys are there for
  // every line.
  if (line.confidence) {
    json::append_number(out, *line.confidence);
  } else {
    out += "null";
  }
  out += '}';
}

void append_segment(std::string& out, const DocumentSegment& segment) {
  if (segment.kind == DocumentSegment::Kind::Blocks) {
    out += R"({"kind":"blocks","blocks":)";
    // Blocks do go through a JSON tree, but one block at a time, so no tree of the whole segment
    // is ever held.
    json::append_array(out, segment.blocks, [](std::string& text, const structure::Block& block) {
      text += json::dump(structure::to_json(block));
    });
    out += '}';
    return;
  }
  out += R"({"kind":"lines","source":)";
  append_text(out, segment.source);
  out += R"(,"lines":)";
  json::append_array(out, segment.lines, append_line);
  out += '}';
}

void append_page(std::string& out, const DocumentPage& page) {
  out += R"({"label":)";
  append_text(out, page.label);
  out += R"(,"segments":)";
  json::append_array(out, page.segments, append_segment);
  out += '}';
}

}  // namespace

// Written straight to text: a long PDF has hundreds of thousands of lines, and a JSON tree of
// them cost more than reading the PDF.
std::string to_json_text(const ReadDocument& document) {
  std::string out = R"({"kind":)";
  json::append_string(out, kind_name(document.kind));
  out += R"(,"name":)";
  append_text(out, document.name);
  out += R"(,"pages":)";
  json::append_array(out, document.pages, append_page);
  out += R"(,"ocrPages":)" + std::to_string(document.ocrPages) + "}";
  return out;
}

json::Json to_json(const ReadingProgress& progress) {
  json::Json value = json::Json::object();
  value["phase"] = progress.phase == ReadingProgress::Phase::Reading ? "reading" : "structuring";
  value["done"] = progress.done;
  value["total"] = progress.total;
  value["ocrPages"] = progress.ocrPages;
  if (progress.stage) value["stage"] = llm::stage_name(*progress.stage);
  return value;
}

json::Json document_source(const ReadDocument& document) {
  json::Json value = json::Json::object();
  value["kind"] = "document";
  value["format"] = kind_name(document.kind);
  value["name"] = document.name.toStdString();
  // The number of pages, whereas "pages" in to_json_text is the array of the pages themselves.
  value["pages"] = document.pages.size();
  value["ocrPages"] = document.ocrPages;
  return value;
}

}  // namespace vantu::documents
