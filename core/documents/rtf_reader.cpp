/*
 * Turns RTF text into document pages in two steps. A parser walks the characters once, keeping a
 * stack of group states, and gives records in file order: either a paragraph with its font size,
 * bold share, outline level, list marker and indent, or the rows of a table. A page builder then
 * makes headings, list items, tables or body lines of those records and gathers them into
 * segments. Both steps work under a reading budget or stop token, so long input can be cut short.
 */
#include "core/documents/rtf_reader.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "core/base/text.h"
#include "core/documents/block_builder.h"
#include "core/documents/document_error.h"
#include "core/documents/text_decoding.h"
#include "core/structure/text_utils.h"

namespace vantu::documents {
namespace {

using structure::BlockType;

// Deeper groups share the state of the deepest saved one: a hostile file may open millions, and
// each saved state costs memory.
constexpr std::size_t kMaxGroupDepth = 4096;
// Control word parameters are at most this many digits; longer runs are cut to keep the number.
constexpr int kMaxParameterDigits = 10;
constexpr std::size_t kMaxWordLength = 32;

// These words drop a group's text only when they are the first word after its "{"; the caller
// checks that.
bool is_skipped_group(std::string_view word) {
  static const std::set<std::string_view> names = {
      "fonttbl",    "colortbl",     "stylesheet",        "info",      "pict",
      "object",     "header",       "headerl",           "headerr",   "headerf",
      "footer",     "footerl",      "footerr",           "footerf",   "footnote",
      "annotation", "listtable",    "listoverridetable", "revtbl",    "filetbl",
      "rsidtbl",    "generator",    "xmlnstbl",          "themedata", "colorschememapping",
      "datastore",  "latentstyles", "pgdsctbl",          "fldinst",   "shppict",
      "nonshppict", "bkmkstart",    "bkmkend",           "mmathPr",   "sp",
      "sn",         "sv",           "userprops",         "docvar",    "template",
      "listpicture"};
  return names.count(word) > 0;
}

// A null QChar means the word is no symbol; the caller tests for it.
QChar symbol(std::string_view word) {
  if (word == "emdash") return QChar(0x2014);
  if (word == "endash") return QChar(0x2013);
  if (word == "bullet") return QChar(0x2022);
  if (word == "lquote") return QChar(0x2018);
  if (word == "rquote") return QChar(0x2019);
  if (word == "ldblquote") return QChar(0x201C);
  if (word == "rdblquote") return QChar(0x201D);
  if (word == "emspace" || word == "enspace" || word == "qmspace") return QChar(' ');
  return QChar();
}

// ASCII only, unlike QChar::isLetter: an accented letter after a control word has to end the word
// and count as text.
bool is_letter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(QChar c) { return c >= '0' && c <= '9'; }
int hex_value(QChar c) {
  if (is_digit(c)) return c.unicode() - '0';
  if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
  return -1;
}

struct GroupState {
  bool skip = false;
  int uc = 1;
  int fs = 24;
  bool bold = false;
  bool list_text = false;
};

// The stop is looked at after this many characters of the file.
constexpr qsizetype kStopLookStep = 1 << 16;

// Bytes written as \'hh wait in m_bytes until something else comes, because one character may take
// several of them. The text and the budget are held by reference and must outlive the parser;
// run() moves the records out, so it is good for one call.
class Parser {
 public:
  Parser(const QString& text, ReadingBudget& budget) : m_text(text), m_budget(budget) {}

  std::vector<RtfRecord> run() {
    const qsizetype n = m_text.size();
    qsizetype i = 0;
    qsizetype next_look = kStopLookStep;
    while (i < n) {
      // Control words and binary data move i by more than one, so the next look is a threshold to
      // pass, not an exact position.
      if (i >= next_look) {
        m_budget.check_stop();
        next_look = i + kStopLookStep;
      }
      const QChar c = m_text[i];
      if (c == '{') {
        // Waiting bytes belong to the state before the brace, so they are put out before that
        // state is saved or replaced.
        flush_bytes();
        if (m_stack.size() < kMaxGroupDepth) {
          m_stack.push_back(m_state);
        } else {
          // Groups past the depth limit are only counted. Their closing braces use up this count
          // first, so the saved states still meet their own braces.
          ++m_unsaved_depth;
        }
        m_at_group_start = true;
        ++i;
      } else if (c == '}') {
        flush_bytes();
        if (m_unsaved_depth > 0) {
          --m_unsaved_depth;
        } else if (!m_stack.empty()) {
          m_state = m_stack.back();
          m_stack.pop_back();
        }
        m_at_group_start = false;
        ++i;
      } else if (c == '\\' && i + 1 < n && is_letter(m_text[i + 1])) {
        i = control_word(i + 1);
      } else if (c == '\\' && i + 1 < n) {
        i = control_symbol(i + 1);
      } else if (c == '\\') {
        ++i;
      } else if (c == '\n' || c == '\r') {
        // Line breaks in the file are no text. They leave waiting bytes and the group start alone,
        // so a multi-byte character or a "{" and its first word may be split over two lines.
        ++i;
      } else {
        flush_bytes();
        m_at_group_start = false;
        if (m_fallback > 0) {
          --m_fallback;
        } else {
          emit(QString(c));
        }
        ++i;
      }
    }
    // The last paragraph may lack its \par and a table at the end has no paragraph after it, so
    // both are put out here.
    flush_bytes();
    end_paragraph();
    output_table();
    return std::move(m_records);
  }

 private:
  // The control word and its parameter that stand at i, and the position after them (and after
  // the one space that ends them).
  qsizetype read_control_word(qsizetype i, std::string& word,
                              std::optional<long long>& parameter) const {
    const qsizetype n = m_text.size();
    // Control words are ASCII letters; longer ones than any known word are read but never match.
    while (i < n && is_letter(m_text[i])) {
      if (word.size() < kMaxWordLength) word += char(m_text[i].unicode());
      ++i;
    }
    bool negative = false;
    // A minus counts only before a digit: in "\b-x" the hyphen is text.
    if (i < n && m_text[i] == '-' && i + 1 < n && is_digit(m_text[i + 1])) {
      negative = true;
      ++i;
    }
    if (i < n && is_digit(m_text[i])) {
      long long value = 0;
      int digits = 0;
      while (i < n && is_digit(m_text[i])) {
        // Digits past the tenth are read but not used, so the value cannot overflow: 12345678901
        // gives 1234567890.
        if (digits++ < kMaxParameterDigits) value = value * 10 + (m_text[i].unicode() - '0');
        ++i;
      }
      parameter = negative ? -value : value;
    }
    if (i < n && m_text[i] == ' ') ++i;
    return i;
  }

  // Ten digits can exceed an int, so 9999999999 becomes 2147483647 instead of wrapping.
  static int int_parameter(const std::optional<long long>& parameter, long long fallback) {
    return int(std::clamp<long long>(parameter.value_or(fallback), INT32_MIN, INT32_MAX));
  }

  qsizetype control_word(qsizetype i) {
    std::string word;
    std::optional<long long> parameter;
    i = read_control_word(i, word, parameter);
    if (word != "u") flush_bytes();
    // Set after "{" has saved the outer state, so the matching "}" ends the skipping.
    if (m_at_group_start && is_skipped_group(word)) m_state.skip = true;
    m_at_group_start = false;
    if (word == "listtext" || word == "pntext") m_state.list_text = true;
    if (word == "bin") {
      // Binary data of the stated length follows; the length is the file's claim, so it is
      // never trusted beyond the end of the text.
      const qsizetype n = m_text.size();
      // A missing or negative length counts as 0. The data has to be jumped over, since braces and
      // backslashes in it would be read as RTF.
      const long long length = std::max(0LL, parameter.value_or(0));
      return std::min<qsizetype>(n, i + qsizetype(std::min<long long>(length, n - i)));
    }
    if (!layout_word(word, parameter)) text_word(word, parameter);
    return i;
  }

  // A word of the layout: paragraphs, table cells and rows, outline levels, lists and indents.
  // Gives whether it was one.
  bool layout_word(const std::string& word, const std::optional<long long>& parameter) {
    if (word == "par") {
      end_paragraph();
    } else if (word == "cell" || word == "nestcell") {
      // In a table this moves the waiting text into m_cell, so it has to run before the cell is
      // taken.
      end_paragraph();
      m_row << text::trimmed(m_cell);
      // Each cell counts as a line, so even endless empty cells reach the limit.
      m_budget.add_line(m_row.back().size());
      m_cell.clear();
    } else if (word == "row" || word == "nestrow") {
      if (!m_row.isEmpty()) m_rows.push_back(m_row);
      m_row.clear();
    } else if (word == "pard") {
      // A list number group of its own paragraph may restart properties inside it (office
      // suites write "{\listtext\pard\plain ...}"); that must not undo the paragraph's
      // outline level and indent set just before.
      if (m_state.list_text) return true;
      // Paragraph properties last until the next \pard, not just until \par. Table membership goes
      // too, so a table paragraph has to say \intbl again after it.
      m_outline.reset();
      m_list = false;
      m_in_table = false;
      m_indent = 0;
    } else if (word == "intbl") {
      m_in_table = true;
    } else if (word == "outlinelevel") {
      m_outline = int_parameter(parameter, 0);
    } else if (word == "ls") {
      m_list = true;
    } else if (word == "li") {
      // One level for each 360 twips, rounded: 720 gives 2, 500 gives 1, and a negative indent
      // gives 0.
      m_indent = std::max(0, int(std::lround(double(int_parameter(parameter, 0)) / 360.0)));
    } else {
      return false;
    }
    return true;
  }

  // A word of the text: the code page, Unicode characters and their fallbacks, line breaks, tabs,
  // the font size and weight, and the symbols written as words.
  void text_word(const std::string& word, const std::optional<long long>& parameter) {
    if (word == "ansicpg") {
      m_decoder = rtfCodePage(int_parameter(parameter, 1252));
    } else if (word == "uc") {
      m_state.uc = int_parameter(parameter, 1);
    } else if (word == "u") {
      const long long code = ((parameter.value_or(0) % 65536) + 65536) % 65536;
      flush_bytes();
      emit(QString(QChar(char16_t(code))));
      m_fallback = std::max(0, m_state.uc);
    } else if (word == "line") {
      emit("\n");
    } else if (word == "tab") {
      emit("\t");
    } else if (word == "plain") {
      m_state.fs = 24;
      m_state.bold = false;
    } else if (word == "fs") {
      m_state.fs = int_parameter(parameter, 24);
    } else if (word == "b") {
      // A bare \b switches bold on, \b0 switches it off.
      m_state.bold = int_parameter(parameter, 1) != 0;
    } else if (const QChar s = symbol(word); !s.isNull()) {
      emit(QString(s));
    }
  }

  qsizetype control_symbol(qsizetype i) {
    const QChar c = m_text[i];
    if (c == '\'') {
      const int high = i + 1 < m_text.size() ? hex_value(m_text[i + 1]) : -1;
      const int low = i + 2 < m_text.size() ? hex_value(m_text[i + 2]) : -1;
      m_at_group_start = false;
      // Without two hex digits the escape gives no text, and the position stays within the text
      // even at its end.
      if (high < 0 || low < 0) return std::min(i + 3, m_text.size());
      if (m_fallback > 0) {
        --m_fallback;
      } else {
        m_bytes.append(char(high * 16 + low));
      }
      return i + 3;
    }
    flush_bytes();
    if (c == '*') {
      // "\*" marks a group that readers may ignore if they don't know it; all such groups are
      // dropped, whichever word follows.
      m_state.skip = true;
      return i + 1;
    }
    m_at_group_start = false;
    if (c == '~') {
      emit(" ");
    } else if (c == '_') {
      emit("-");
    } else if (c == '\n' || c == '\r') {
      // A backslash before a line break means the same as \par.
      end_paragraph();
    } else if (c == '\\' || c == '{' || c == '}') {
      emit(QString(c));
    }
    // Other symbols, such as the optional hyphen "\-", add no text.
    return i + 1;
  }

  void flush_bytes() {
    if (m_bytes.isEmpty()) return;
    const QByteArray bytes = std::exchange(m_bytes, {});
    emit(m_decoder(bytes));
  }

  void emit(QString text) {
    if (m_state.skip) return;
    text.remove(QChar(0));
    // Text is counted as a line only when its paragraph or cell ends, so this check stops a single
    // endless paragraph while it grows.
    m_budget.check_room(1, m_paragraph.size() + m_list_text.size() + m_cell.size() + text.size());
    if (m_state.list_text) {
      m_list_text += text;
      return;
    }
    m_paragraph += text;
    const auto visible =
        std::count_if(text.begin(), text.end(), [](QChar ch) { return !text::is_space(ch); });
    m_visible += visible;
    if (m_state.bold) m_bold_visible += visible;
    // Blanks don't count, so a large space between small words leaves the paragraph's size alone.
    if (visible > 0) m_largest_size = std::max(m_largest_size.value_or(m_state.fs), m_state.fs);
  }

  // Outline, list and indent stay as they are: the next paragraph inherits them unless a \pard
  // comes.
  void reset_paragraph() {
    m_paragraph.clear();
    m_list_text.clear();
    m_visible = 0;
    m_bold_visible = 0;
    m_largest_size.reset();
  }

  void output_table() {
    if (m_rows.empty()) return;
    m_records.push_back({std::nullopt, std::move(m_rows)});
    m_rows.clear();
  }

  void end_paragraph() {
    if (m_in_table) {
      const QString text = text::trimmed(m_paragraph);
      // Paragraphs of one cell are joined by a space and empty ones add none: "A", "", "B" give "A
      // B".
      if (!m_cell.isEmpty() && !text.isEmpty()) m_cell += ' ';
      m_cell += text;
      reset_paragraph();
      return;
    }
    // Any paragraph outside a table ends the table before it, even an empty one, and the table is
    // recorded first to keep the file's order.
    output_table();
    if (!text::trimmed(m_paragraph).isEmpty()) {
      RtfParagraph record;
      record.text = m_paragraph;
      record.size = m_largest_size.value_or(m_state.fs);
      record.boldShare = m_visible > 0 ? double(m_bold_visible) / double(m_visible) : 0;
      record.outline = m_outline;
      record.listMarker = text::trimmed(m_list_text);
      // A written marker makes a list item even without \ls.
      record.list = m_list || !record.listMarker.isEmpty();
      record.indent = m_indent;
      m_budget.add_line(record.text.size());
      m_records.push_back({std::move(record), {}});
    }
    reset_paragraph();
  }

  const QString& m_text;
  ReadingBudget& m_budget;
  std::vector<GroupState> m_stack;
  std::size_t m_unsaved_depth = 0;
  GroupState m_state;
  ByteDecoder m_decoder = rtfCodePage(1252);
  QByteArray m_bytes;
  int m_fallback = 0;
  bool m_at_group_start = false;

  QString m_paragraph;
  QString m_list_text;
  qsizetype m_visible = 0;
  qsizetype m_bold_visible = 0;
  std::optional<int> m_largest_size;
  std::optional<int> m_outline;
  bool m_list = false;
  bool m_in_table = false;
  int m_indent = 0;

  QString m_cell;
  QStringList m_row;
  std::vector<QStringList> m_rows;
  std::vector<RtfRecord> m_records;
};

// "1.", "(12)" and "a)" count as ordered; a bullet or an empty marker does not.
bool ordered_marker(const QString& marker) {
  static const QRegularExpression pattern("^(?:\\(?[0-9]+[.)]|[A-Za-z][.)])");
  return pattern.match(marker).hasMatch();
}

// Body lines wait in m_body; headings, lists and tables wait in m_blocks, with the open list in
// m_list. Each record first puts out the waiting kind it doesn't belong to, so body lines never
// wait together with blocks, and segments follow the file's order.
class RtfPageBuilder {
 public:
  explicit RtfPageBuilder(std::stop_token stop) : m_builder(std::move(stop)) {}

  void table(const std::vector<QStringList>& rows) {
    flush_body();
    flush_list();
    std::vector<QStringList> kept;
    for (const auto& row : rows) {
      if (std::any_of(row.begin(), row.end(), [](const QString& c) { return !c.isEmpty(); })) {
        kept.push_back(row);
      }
    }
    // A table with nothing but empty cells gives no block, though it has already ended the list or
    // body text before it.
    if (!kept.empty()) m_blocks.push_back(m_builder.table(kept));
  }

  void paragraph(const RtfParagraph& record) {
    QString t = record.text;
    t.replace('\t', ' ');
    // Levels count from 0 and only three heading levels are made: 0 gives 1, 1 gives 2, and 2 to 8
    // give 3. From 9 on the paragraph is treated as a list item or body text.
    if (record.outline && *record.outline < 9) {
      flush_body();
      flush_list();
      m_blocks.push_back(
          m_builder.block(BlockType::Heading, {t}, std::min(3, std::max(0, *record.outline) + 1)));
    } else if (record.list) {
      flush_body();
      const bool ordered = ordered_marker(record.listMarker);
      // A change between numbered and bulleted items starts a new list.
      if (m_list && m_list->ordered != ordered) flush_list();
      if (!m_list) m_list = List{ordered, {}};
      m_list->items.push_back({t, record.indent});
    } else {
      flush_blocks();
      // A mostly bold paragraph is passed on as 15 percent larger, so 24 becomes 27.6 and differs
      // from plain text of the same size.
      const double size = record.boldShare > 0.8 ? record.size * 1.15 : record.size;
      bool first = true;
      // Each \line break makes an entry of its own; only the first non-blank one is marked as the
      // paragraph's start.
      for (const QString& line : t.split('\n')) {
        if (text::trimmed(line).isEmpty()) continue;
        m_body.push_back({structure::trim_end(line), record.indent, size, first});
        first = false;
      }
    }
  }

  // Moves the segments out, so it is the builder's last call.
  DocumentPages finish() {
    flush_body();
    flush_blocks();
    return whole_document(std::move(m_segments));
  }

 private:
  struct List {
    bool ordered = false;
    std::vector<ListItem> items;
  };

  void flush_list() {
    if (!m_list) return;
    m_blocks.push_back(m_builder.list(m_list->ordered, m_list->items));
    m_list.reset();
  }

  void flush_blocks() {
    flush_list();
    if (m_blocks.empty()) return;
    m_segments.push_back(blocks_segment(std::move(m_blocks)));
    m_blocks.clear();
  }

  void flush_body() {
    if (m_body.empty()) return;
    m_segments.push_back(lines_segment(layoutTextLines(m_body), "text"));
    m_body.clear();
  }

  BlockBuilder m_builder;
  structure::BlockTree m_blocks;
  std::optional<List> m_list;
  std::vector<TextEntry> m_body;
  std::vector<DocumentSegment> m_segments;
};

}  // namespace

std::vector<RtfRecord> parseRtf(const QString& text, ReadingBudget& budget) {
  // The signature must be the very first characters; even a leading blank makes the file
  // "damaged".
  if (!text.startsWith("{\\rtf")) {
    throw DocumentError("damaged", "This RTF file does not start the way RTF does.");
  }
  return Parser(text, budget).run();
}

DocumentPages readRtf(const QString& text, std::stop_token stop) {
  // The records count in a budget of their own: the page builder counts the lines it makes of
  // them again.
  ReadingBudget budget(stop);
  const auto records = parseRtf(text, budget);
  if (records.empty()) throw DocumentError("no_text", kNoTextInFileMessage);
  RtfPageBuilder builder(std::move(stop));
  for (const auto& record : records) {
    // Parser leaves `paragraph` unset in table records, so its presence tells the two kinds apart.
    if (record.paragraph) {
      builder.paragraph(*record.paragraph);
    } else {
      builder.table(record.rows);
    }
  }
  return builder.finish();
}

}  // namespace vantu::documents
