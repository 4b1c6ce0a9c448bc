#include "core/documents/markdown_reader.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QRegularExpression>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/documents/block_builder.h"
#include "core/documents/markdown_arena.h"
#include "core/documents/reading_budget.h"
#include "core/documents/text_decoding.h"
#include "core/structure/text_utils.h"

namespace vantu::documents {
namespace {

using structure::BlockType;

struct IterDeleter {
  void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

// Compares by name because an extension's node type, such as a table's, gets its number at
// registration and can't be a case label.
bool is_type(cmark_node* node, const char* name) {
  return std::strcmp(cmark_node_get_type_string(node), name) == 0;
}

// Nodes without a literal give a null pointer, which fromUtf8 turns into an empty string.
QString literal(cmark_node* node) { return QString::fromUtf8(cmark_node_get_literal(node)); }

QString without_front_matter(QString text) {
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Most files have none: the expression is compiled only for one that might.
  if (!text.startsWith(QLatin1String("---"))) return text;
  static const QRegularExpression front_matter("\\A---\\r?\\n(?:[^\\n]*\\n)*?---(?:\\r?\\n|\\z)");
  const auto match = front_matter.match(text);
  if (match.hasMatch()) text.remove(0, match.capturedLength());
  return text;
}

// The text of a node's inline content, walked without recursion so deep nesting costs no stack.
// The pieces are gathered as UTF-8 and decoded once; most nodes hold one plain text and need no
// walk at all.
QString inlineText(cmark_node* parent) {
  cmark_node* first = cmark_node_first_child(parent);
  if (first && !cmark_node_next(first) && cmark_node_get_type(first) == CMARK_NODE_TEXT) {
    return structure::normaliseText(literal(first));
  }
  QByteArray out;
  std::vector<qsizetype> link_starts;
  std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(parent));
  cmark_event_type event;
  while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
    cmark_node* node = cmark_iter_get_node(iter.get());
    if (node == parent) continue;
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        out += cmark_node_get_literal(node);
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        out += ' ';
        break;
      case CMARK_NODE_LINK:
        if (event == CMARK_EVENT_ENTER) {
          link_starts.push_back(out.size());
        } else {
          const QString label =
              structure::normaliseText(QString::fromUtf8(out.mid(link_starts.back())));
          link_starts.pop_back();
          const QString url = QString::fromUtf8(cmark_node_get_url(node));
          if ((url.startsWith("http://") || url.startsWith("https://")) && label != url &&
              !label.contains(url)) {
            out += " (" + url.toUtf8() + ")";
          }
        }
        break;
      default:
        break;  // inline HTML gives nothing; emphasis and images give their inner text
    }
  }
  return structure::normaliseText(QString::fromUtf8(out));
}

// The text of one block inside a list item: inline text where it has inlines, else its literal.
QString item_part_text(cmark_node* node) {
  if (cmark_node_first_child(node) != nullptr) return inlineText(node);
  return structure::normaliseText(literal(node));
}

// Flattens a list, nested lists following their item one level deeper.
std::vector<ListItem> flatten_list(cmark_node* list) {
  std::vector<ListItem> items;
  std::vector<std::pair<cmark_node*, int>> pending = {{cmark_node_first_child(list), 0}};
  while (!pending.empty()) {
    auto [item, depth] = pending.back();
    pending.pop_back();
    if (item == nullptr) continue;
    // The next sibling goes on the stack before the nested lists, so those are popped first. For
    // an item a holding b, followed by c, the result is a at depth 0, b at 1, c at 0.
    pending.push_back({cmark_node_next(item), depth});
    QStringList parts;
    std::vector<cmark_node*> nested;
    for (cmark_node* child = cmark_node_first_child(item); child; child = cmark_node_next(child)) {
      if (cmark_node_get_type(child) == CMARK_NODE_LIST) {
        nested.push_back(child);
      } else if (QString part = item_part_text(child); !part.isEmpty()) {
        parts << part;
      }
    }
    if (!parts.isEmpty()) items.push_back({parts.join(' '), depth});
    // Pushed in reverse, so the first nested list ends up on top and is read first.
    for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
      pending.push_back({cmark_node_first_child(*it), depth + 1});
    }
  }
  return items;
}

QString html_block_text(const QString& html) {
  static const QRegularExpression comments("<!--.*?-->",
                                           QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tags("<[^>]*>");
  QString text = html;
  // Comments go first because they may contain a > that would end a tag match early. Tags become
  // spaces so that neighbouring cells don't run together. Entities are decoded last, otherwise
  // &lt;b&gt; would be removed as a tag.
  text.remove(comments).replace(tags, " ");
  return decodeEntities(structure::normaliseText(text));
}

std::vector<QStringList> table_rows(cmark_node* table) {
  std::vector<QStringList> rows;
  for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
    QStringList cells;
    for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
      cells << inlineText(cell);
    }
    rows.push_back(cells);
  }
  return rows;
}

void add_block(cmark_node* node, BlockBuilder& builder, structure::BlockTree& blocks) {
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_HEADING: {
      const QString text = cmark_node_first_child(node) ? inlineText(node) : literal(node);
      if (!text.isEmpty()) {
        blocks.push_back(builder.block(BlockType::Heading, {text},
                                       std::clamp(cmark_node_get_heading_level(node), 1, 3)));
      }
      return;
    }
    case CMARK_NODE_PARAGRAPH:
      if (const QString text = inlineText(node); !text.isEmpty()) {
        blocks.push_back(builder.block(BlockType::Paragraph, {text}));
      }
      return;
    case CMARK_NODE_LIST: {
      const auto items = flatten_list(node);
      if (items.empty()) return;
      blocks.push_back(builder.list(cmark_node_get_list_type(node) == CMARK_ORDERED_LIST, items));
      return;
    }
    case CMARK_NODE_CODE_BLOCK: {
      QString code = literal(node);
      if (code.endsWith('\n')) code.chop(1);
      structure::Block block;
      block.type = BlockType::Code;
      for (const QString& line : code.split('\n')) block.lines.push_back(builder.code(line));
      blocks.push_back(std::move(block));
      return;
    }
    case CMARK_NODE_HTML_BLOCK:
      if (const QString text = html_block_text(literal(node)); !text.isEmpty()) {
        blocks.push_back(builder.block(BlockType::Paragraph, {text}));
      }
      return;
    default:
      if (is_type(node, "table")) {
        if (auto rows = table_rows(node); !rows.empty()) blocks.push_back(builder.table(rows));
      }
      return;
  }
}

// The parser's table extension appends each cell of a row to a list that it walks to the end
// every time, so a row costs the square of its cells: 64,000 cells take 3 s. Lines with more
// separators than this are refused before the parse.
constexpr qsizetype kMaxTableCells = 1000;
// The text goes to the parser in pieces of this size, the stop looked at between them.
constexpr qsizetype kFeedPiece = 1 << 20;

void check_table_widths(QByteArrayView utf8) {
  qsizetype pipes = 0;
  for (const char c : utf8) {
    if (c == '\n') {
      pipes = 0;
    } else if (c == '|' && ++pipes > kMaxTableCells) {
      throw too_much_to_read_error();
    }
  }
}

// The document in `utf8`, front matter already gone.
DocumentPages parse_markdown(QByteArrayView utf8, std::stop_token stop) {
  check_table_widths(utf8);
  BlockBuilder builder(std::move(stop));
  cmark_gfm_core_extensions_ensure_registered();
  // The parser, the tree and all they hold go with the arena.
  MarkdownArena arena;
  cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_DEFAULT, arena.mem());
  for (const char* name : {"table", "tasklist", "strikethrough"}) {
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  }
  for (qsizetype at = 0; at < utf8.size(); at += kFeedPiece) {
    builder.budget().check_stop();
    const QByteArrayView piece = utf8.sliced(at, std::min(kFeedPiece, utf8.size() - at));
    cmark_parser_feed(parser, piece.data(), std::size_t(piece.size()));
  }
  cmark_node* document = cmark_parser_finish(parser);

  structure::BlockTree blocks;
  // Block quotes are walked in place: their blocks join the document's own.
  std::vector<cmark_node*> pending = {cmark_node_first_child(document)};
  while (!pending.empty()) {
    cmark_node* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    builder.budget().check_stop();
    pending.push_back(cmark_node_next(node));
    if (cmark_node_get_type(node) == CMARK_NODE_BLOCK_QUOTE) {
      pending.push_back(cmark_node_first_child(node));
    } else {
      add_block(node, builder, blocks);
    }
  }
  return whole_document(blocks_segment(std::move(blocks)));
}

}  // namespace

QString decodeEntities(QString text) {
  // The ampersand has to come last: &amp;lt; then gives &lt;, whereas decoding it first would go
  // on to give <.
  return text.replace("&lt;", "<")
      .replace("&gt;", ">")
      .replace("&quot;", "\"")
      .replace("&#39;", "'")
      .replace("&amp;", "&");
}

DocumentPages readMarkdown(const QString& text, std::stop_token stop) {
  return parse_markdown(without_front_matter(text).toUtf8(), std::move(stop));
}

DocumentPages read_markdown_file(const QByteArray& bytes, std::stop_token stop) {
  // UTF-8, nearly every Markdown file, goes to the parser as it is: decoding it to text and back
  // would only copy it twice.
  const std::optional<QByteArrayView> utf8 = utf8_as_is(bytes);
  if (!utf8 || utf8->startsWith("\xEF\xBB\xBF") || utf8->startsWith("---")) {
    return readMarkdown(decodeText(bytes), std::move(stop));
  }
  return parse_markdown(*utf8, std::move(stop));
}

}  // namespace vantu::documents
