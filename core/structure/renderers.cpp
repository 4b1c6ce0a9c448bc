/*
 * Renders a block tree as plain text, Markdown, HTML or visual text. renderTree chooses a block
 * renderer for the format and join_blocks calls it for each block, appending to one growing
 * string; the visual format instead goes to render_visual as a whole tree. Text is escaped just
 * before it is appended and markup is added around it afterwards, so nothing is escaped twice.
 * renderParts runs renderTree on each part and joins the results.
 */
#include "core/structure/renderers.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/base/text.h"
#include "core/structure/text_utils.h"
#include "core/structure/visual_text.h"

namespace vantu::structure {
namespace {

// A heading without a level counts as level 2, in Markdown and HTML alike.
int heading_level(const Block& block) { return block.level.value_or(2); }

bool is_ordered(const Block& block) { return block.ordered.value_or(false); }

// Joins the renderings of the blocks with the separator, without a trailing one.
template <typename RenderBlock>
QString join_blocks(const BlockTree& blocks, QStringView separator, RenderBlock render) {
  // Room for the text and a little markup, so a long tree is not copied over and over as it grows.
  qsizetype estimate = 0;
  // The estimate only sizes the reservation: if escapes make the text longer than 16 characters
  // per block and 8 per line allow for, the string simply grows.
  for (const Block& block : blocks) {
    estimate += 16;
    for (const BlockLine& line : block.lines) estimate += line.text.size() + 8;
  }
  QString out;
  out.reserve(estimate);
  // The separator depends on position alone, so a block that renders to nothing still gets one.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) out += separator;
    render(blocks[i], out);
  }
  return out;
}

// The escape function is a parameter so that plain text and Markdown can share the layout. Numbers
// count up from 1 by position in this block.
void list_lines(const Block& block, QString& out, QString (*escape)(const QString&)) {
  const QStringList items = listItems(block);
  const bool ordered = is_ordered(block);
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i > 0) out += u'\n';
    if (ordered) {
      out += QString::number(i + 1);
      out += u". ";
    } else {
      out += u"- ";
    }
    out += escape(items[i]);
  }
}

QString unchanged(const QString& text) { return text; }

// --- plain ---

void plain_block(const Block& block, QString& out) {
  switch (block.type) {
    case BlockType::List:
      list_lines(block, out, unchanged);
      return;
    case BlockType::Table: {
      const TextRows rows = padRows(tableCells(block));
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += u'\n';
        out += rows[r].join(u'\t');
      }
      return;
    }
    case BlockType::Code:
      out += codeText(block);
      return;
    // Headings and captions end up here too, so plain text does not set them apart from
    // paragraphs.
    default:
      out += blockText(block);
      return;
  }
}

// --- Markdown ---

// The text with the escape of every character that `needs` one; the text itself, shared and not
// copied, when none does (most text).
template <typename Needs, typename Write>
QString escaped(const QString& text, Needs needs, Write write) {
  // done is the index just past the last escaped character, and everything before it is already in
  // out. It can also stand for "nothing escaped yet" while 0, because an escape at index i sets it
  // to i + 1. For "a*b" the star at 1 copies "a", writes the escape and sets done to 2; the tail
  // "b" follows after the loop.
  QString out;
  qsizetype done = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!needs(text[i])) continue;
    if (done == 0) out.reserve(text.size() + 16);
    out += QStringView(text).mid(done, i - done);
    write(text[i], out);
    done = i + 1;
  }
  if (done == 0) return text;
  out += QStringView(text).mid(done);
  return out;
}

// The ASCII characters Markdown reads as markup, one bit each (above U+007F: none).
constexpr std::uint64_t ascii_bits(std::string_view characters, bool high) {
  // One 64-bit word holds half of ASCII, and high selects which half. The star, code 42, is bit 42
  // of the low word; the backtick, code 96, is bit 32 of the high word.
  std::uint64_t bits = 0;
  for (const char c : characters) {
    if ((c >= 64) == high) bits |= std::uint64_t(1) << (c % 64);
  }
  return bits;
}
constexpr std::string_view kMarkup = "\\`*_[]<>";

QString escape_markdown_with(const QString& text, bool table) {
  constexpr std::uint64_t low = ascii_bits(kMarkup, false);
  constexpr std::uint64_t high = ascii_bits(kMarkup, true);
  // The pipe has code 124, so only the high word differs inside tables, where a bare pipe would
  // end the cell.
  constexpr std::uint64_t high_in_tables = high | ascii_bits("|", true);
  const std::uint64_t high_here = table ? high_in_tables : high;
  auto needs = [high_here](QChar c) {
    const char16_t u = c.unicode();
    // Without this check the remainder would confuse other characters with ASCII: U+00DB is 219,
    // and 219 % 64 is 27, the bit of "[".
    if (u >= 128) return false;
    return ((u < 64 ? low : high_here) >> (u % 64) & 1) != 0;
  };
  return escaped(text, needs, [](QChar c, QString& out) {
    out += u'\\';
    out += c;
  });
}

QString escape_markdown(const QString& text) { return escape_markdown_with(text, false); }

// Limited to ASCII because QChar::isDigit also accepts digits of other scripts, which do not
// number a Markdown list.
bool is_digit(QChar c) { return c >= u'0' && c <= u'9'; }

// Where a backslash must go so that a paragraph is not read as a heading or a list item: before
// "# " to "###### ", "- ", "+ ", or "12. " / "12) " after optional leading whitespace; -1 if none.
qsizetype line_start_marker(const QString& text) {
  const qsizetype size = text.size();
  qsizetype start = 0;
  while (start < size && text::is_space(text[start])) ++start;
  qsizetype end = start;
  if (start < size && text[start] == u'#') {
    while (end < size && text[end] == u'#') ++end;
    // Markdown has six heading levels, so a longer run of # is ordinary text.
    if (end - start > 6) return -1;
  } else if (start < size && (text[start] == u'-' || text[start] == u'+')) {
    // The star needs no case here, since escape_markdown has already put a backslash before it.
    end = start + 1;
  } else {
    while (end < size && is_digit(text[end])) ++end;
    // The size test comes before the character is read, so text that ends in digits is not read
    // past its end.
    if (end == start || end >= size || (text[end] != u'.' && text[end] != u')')) return -1;
    ++end;
  }
  // The whitespace is what makes a marker: "#tag" and "3.14" are left alone.
  return end < size && text::is_space(text[end]) ? start : -1;
}

int longest_backtick_run(const QString& text) {
  int longest = 0;
  int run = 0;
  for (QChar c : text) {
    run = c == u'`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// "| a | b |": each cell escaped for a table, or "---" for the row under the header.
void markdown_row(const QStringList& cells, bool rule, QString& out) {
  // The rule row uses the cells only for their number: two cells give "| --- | --- |".
  out += u"| ";
  for (qsizetype c = 0; c < cells.size(); ++c) {
    if (c > 0) out += u" | ";
    out += rule ? QStringLiteral("---") : escape_markdown_with(cells[c], true);
  }
  out += u" |";
}

void markdown_block(const Block& block, QString& out) {
  switch (block.type) {
    case BlockType::Heading:
      out += QString(heading_level(block), u'#');
      out += u' ';
      out += escape_markdown(blockText(block));
      return;
    case BlockType::List:
      list_lines(block, out, escape_markdown);
      return;
    case BlockType::Table: {
      const TextRows rows = padRows(tableCells(block));
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += u'\n';
        markdown_row(rows[r], false, out);
        // Markdown recognises a table by the rule right under its first row, so the first row
        // always serves as the header.
        if (r == 0) {
          out += u'\n';
          markdown_row(rows[0], true, out);
        }
      }
      return;
    }
    case BlockType::Code: {
      const QString code = codeText(block);
      // The fence must be longer than any run of backticks in the code, or that run could close it
      // early. Code with no backticks gets three, and code holding a run of three gets four.
      const QString fence(std::max(2, longest_backtick_run(code)) + 1, u'`');
      out += fence;
      out += u'\n';
      out += code;
      out += u'\n';
      out += fence;
      return;
    }
    case BlockType::Caption:
      // These stars are added outside the escaped text, so they act as emphasis while stars inside
      // the caption stay literal.
      out += u'*';
      out += escape_markdown(blockText(block));
      out += u'*';
      return;
    default: {
      // Escaping comes first, otherwise the backslash inserted below would itself be escaped. It
      // leaves #, -, +, digits and whitespace alone, so the marker is still recognisable
      // afterwards.
      QString text = escape_markdown(blockText(block));
      if (const qsizetype marker = line_start_marker(text); marker >= 0) text.insert(marker, u'\\');
      out += text;
      return;
    }
  }
}

// --- HTML ---

QString escape_html(const QString& text) {
  auto needs = [](QChar c) { return c == u'&' || c == u'<' || c == u'>' || c == u'"'; };
  return escaped(text, needs, [](QChar c, QString& out) {
    switch (c.unicode()) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      // Only the double quote gets here, because needs lets just four characters through. A
      // character added to needs has to get its own case.
      default:
        out += u"&quot;";
    }
  });
}

// Writes the content as it is, so callers must escape it first.
void element(QStringView tag, const QString& content, QString& out) {
  out += u'<';
  out += tag;
  out += u'>';
  out += content;
  out += u"</";
  out += tag;
  out += u'>';
}

void table_row(const QStringList& cells, QStringView tag, QString& out) {
  out += u"<tr>";
  for (const auto& cell : cells) element(tag, escape_html(cell), out);
  out += u"</tr>";
}

void html_block(const Block& block, QString& out) {
  switch (block.type) {
    case BlockType::Heading:
      element(QString(u'h') + QString::number(heading_level(block)), escape_html(blockText(block)),
              out);
      return;
    case BlockType::List: {
      out += is_ordered(block) ? u"<ol>" : u"<ul>";
      for (const auto& item : listItems(block)) element(u"li", escape_html(item), out);
      out += is_ordered(block) ? u"</ol>" : u"</ul>";
      return;
    }
    case BlockType::Table: {
      const TextRows rows = padRows(tableCells(block));
      out += u"<table><thead>";
      // An empty table has no first row to read; it still gets an empty head and body, and the
      // loop from 1 does not run.
      if (!rows.empty()) table_row(rows[0], u"th", out);
      out += u"</thead><tbody>";
      for (std::size_t r = 1; r < rows.size(); ++r) table_row(rows[r], u"td", out);
      out += u"</tbody></table>";
      return;
    }
    case BlockType::Code:
      element(u"pre", escape_html(codeText(block)), out);
      return;
    case BlockType::Caption:
      out += u"<p>";
      element(u"em", escape_html(blockText(block)), out);
      out += u"</p>";
      return;
    default:
      element(u"p", escape_html(blockText(block)), out);
      return;
  }
}

}  // namespace

RenderedText renderTree(const BlockTree& blocks, Format format) {
  RenderedText out;
  out.format = format;
  switch (format) {
    case Format::Plain:
      out.text = join_blocks(blocks, u"\n\n", plain_block);
      break;
    // Sets both fields: the text is the same as in the plain format, and the HTML stands beside
    // it. The other formats leave html without a value.
    case Format::Rich:
      out.text = join_blocks(blocks, u"\n\n", plain_block);
      out.html = join_blocks(blocks, u"\n", html_block);
      break;
    case Format::Markdown:
      out.text = join_blocks(blocks, u"\n\n", markdown_block);
      break;
    case Format::Visual:
      out.text = render_visual(blocks);
      break;
  }
  return out;
}

RenderedText renderParts(const std::vector<CapturePart>& parts, Format format) {
  RenderedText out;
  out.format = format;
  // Gives html a value before the loop, so Rich yields an empty string and not an absent one even
  // without parts. The loop then uses its presence as the sign to append HTML.
  if (format == Format::Rich) out.html.emplace();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    RenderedText part = renderTree(parts[i].blocks, format);
    // Parts are separated just like blocks within a tree, so the joined text reads as one
    // document. A part that renders to nothing still adds its separator.
    if (i > 0) out.text += u"\n\n";
    out.text += part.text;
    if (out.html) {
      if (i > 0) *out.html += u'\n';
      *out.html += part.html.value_or(QString());
    }
  }
  return out;
}

}  // namespace vantu::structure
