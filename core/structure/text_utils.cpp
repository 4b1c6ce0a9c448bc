#include "core/structure/text_utils.h"

#include <bit>

#include "core/base/text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantu::structure {
namespace {

// The system's whitespace test, with visible ASCII and Latin-1 characters (nearly all of any
// text) answered inline: every whitespace character is below U+0021 or from U+00A0 on.
inline bool is_space(QChar c) {
  const char16_t u = c.unicode();
  return (u <= 0x20 || u >= 0xA0) && text::is_space(c);
}

bool is_ascii_letter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool is_ascii_digit(QChar c) { return c >= u'0' && c <= u'9'; }

bool is_bullet(QChar c) {
  switch (c.unicode()) {
    case 0x2022:  // bullet
    case 0x25E6:  // white bullet
    case 0x25AA:  // black small square
    case 0x25AB:  // white small square
    case 0x25CF:  // black circle
    case 0x25CB:  // white circle
    case 0x25A0:  // black square
    case 0x25A1:  // white square
    case 0x2023:  // triangular bullet
    case 0x2043:  // hyphen bullet
    case 0x00B7:  // middle dot
    case u'*':
    case u'+':
    case 0x2013:  // en dash
    case 0x2014:  // em dash
    case u'-':
      return true;
    default:
      return false;
  }
}

// The length of the list marker at the start of the text (before any whitespace), or 0.
qsizetype marker_length(const QString& text) {
  const qsizetype size = text.size();
  // Needed before text[0] is read below.
  if (size == 0) return 0;
  if (is_bullet(text[0])) return 1;
  // An opening bracket is optional and need not be matched: "(b)" and "b)" are both markers, and
  // so is "(b.".
  qsizetype pos = text[0] == u'(' ? 1 : 0;
  if (pos < size && is_ascii_letter(text[pos])) {
    // Just one letter is taken, so "ab." fails the closing test below at its "b".
    ++pos;
  } else {
    // At most three digits are taken. "(12)" stops at position 3 on the bracket and gives length
    // 4; "1234." stops at position 3 on the "4" and gives 0.
    const qsizetype digits_start = pos;
    while (pos < size && pos - digits_start < 3 && is_ascii_digit(text[pos])) ++pos;
    if (pos == digits_start) return 0;
  }
  if (pos < size && (text[pos] == u'.' || text[pos] == u')')) return pos + 1;
  return 0;
}

// Whether the character at i may stand in normalised text: any but whitespace, or one plain space
// between two other characters.
inline bool normal_at(const char16_t* text, qsizetype i, qsizetype size) {
  if (!is_space(QChar(text[i]))) return true;
  return text[i] == u' ' && i > 0 && i + 1 < size && text[i + 1] != u' ';
}

#ifdef __SSE2__
// Eight characters at once, as one bit each: the visible ones (U+0021 to U+009F: never
// whitespace) and the plain spaces. A character in neither is judged one at a time.
struct Chunk {
  unsigned visible;
  unsigned spaces;
  bool plain() const { return (visible | spaces) == 0xFF; }
};

inline Chunk chunk_at(const char16_t* text) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // chars - 0x21 above 0x7E, unsigned: below U+0021 or from U+00A0 on.
  const __m128i beyond =
      _mm_subs_epu16(_mm_sub_epi16(chars, _mm_set1_epi16(0x21)), _mm_set1_epi16(0x7E));
  const __m128i visible = _mm_cmpeq_epi16(beyond, _mm_setzero_si128());
  const __m128i spaces = _mm_cmpeq_epi16(chars, _mm_set1_epi16(0x20));
  const auto bits = [](__m128i lanes) {
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(lanes, _mm_setzero_si128())));
  };
  return {bits(visible), bits(spaces)};
}

// Whether the eight characters at `text` are all visible or single plain spaces (the character
// after them is read too).
inline bool plainly_normal(const char16_t* text) {
  const Chunk chunk = chunk_at(text);
  const unsigned next_spaces = (chunk.spaces >> 1) | (text[8] == u' ' ? 0x80u : 0u);
  return chunk.plain() && (chunk.spaces & next_spaces) == 0;
}
#endif

// Recognised and read text is nearly always normal already, and every line of a long document
// passes here more than once, so the check runs eight characters at a time where it can.
bool is_normalised(const QString& text) {
  const qsizetype size = text.size();
  const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
  qsizetype i = 0;
#ifdef __SSE2__
  for (; i + 8 < size; i += 8) {
    if (i > 0 && plainly_normal(chars + i)) continue;
    for (qsizetype j = i; j < i + 8; ++j) {
      if (!normal_at(chars, j, size)) return false;
    }
  }
#endif
  for (; i < size; ++i) {
    if (!normal_at(chars, i, size)) return false;
  }
  return true;
}

}  // namespace

QString normaliseText(const QString& text) {
  // Most recognised text is already normal; handing it back shares it instead of copying it.
  if (is_normalised(text)) return text;
  QString out;
  out.reserve(text.size());
  bool pending_space = false;
  for (QChar c : text) {
    if (is_space(c)) {
      // Whitespace is only remembered here and written before the next visible character. Leading
      // whitespace is not remembered because `out` is still empty, and trailing whitespace finds
      // no character to precede: " a \t b " becomes "a b".
      pending_space = !out.isEmpty();
      continue;
    }
    if (pending_space) out += u' ';
    pending_space = false;
    out += c;
  }
  return out;
}

QStringList splitWords(const QString& text) {
  QStringList words;
  qsizetype start = -1;
  // Runs one step past the end, where the position counts as whitespace, so a word that reaches
  // the end of the text is closed too. The end test comes first in the condition and keeps text[i]
  // in range.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool space = i == text.size() || is_space(text[i]);
    if (space && start >= 0) {
      words.append(text.mid(start, i - start));
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  return words;
}

// Eight characters at a time where they are plain, like is_normalised.
qsizetype countWords(QStringView text) {
  const qsizetype size = text.size();
  const char16_t* chars = text.utf16();
  qsizetype count = 0;
  bool in_word = false;
  const auto step = [&](char16_t c) {
    const bool space = is_space(QChar(c));
    if (!space && !in_word) ++count;
    in_word = !space;
  };
  qsizetype i = 0;
#ifdef __SSE2__
  for (; i + 8 <= size; i += 8) {
    const Chunk chunk = chunk_at(chars + i);
    if (!chunk.plain()) {
      for (qsizetype j = i; j < i + 8; ++j) step(chars[j]);
      continue;
    }
    // A word starts at each visible character after a space (or after the chunk before, when
    // that ended in a space).
    const unsigned starts = chunk.visible & ~((chunk.visible << 1) | (in_word ? 1u : 0u));
    count += std::popcount(starts & 0xFFu);
    in_word = (chunk.visible & 0x80u) != 0;
  }
#endif
  for (; i < size; ++i) step(chars[i]);
  return count;
}

namespace {

// Whether `piece` joins the text before it without a space because that text ends with an ASCII
// letter and a hyphen and the piece begins with a lower-case ASCII letter.
bool repairs_hyphen(QStringView before, QStringView piece) {
  const qsizetype n = before.size();
  return n >= 2 && before[n - 1] == u'-' && is_ascii_letter(before[n - 2]) && piece[0] >= u'a' &&
         piece[0] <= u'z';
}

// Where the text of a list item starts after its marker and the whitespace after it; 0 when it
// has no marker, or nothing after one.
qsizetype item_start(const QString& text) {
  const qsizetype marker = marker_length(text);
  if (marker == 0 || marker >= text.size() || !is_space(text[marker])) return 0;
  qsizetype rest = marker;
  while (rest < text.size() && is_space(text[rest])) ++rest;
  return rest == text.size() ? 0 : rest;
}

// The words of the lines joined by joinLines, counted without joining them: each repaired
// hyphen makes one word of two.
std::int64_t joined_words(const std::vector<BlockLine>& lines) {
  std::int64_t words = 0;
  QStringView before;
  for (const auto& line : lines) {
    const QStringView piece = text::trimmed(QStringView(line.text));
    if (piece.isEmpty()) continue;
    words += countWords(piece);
    if (repairs_hyphen(before, piece)) --words;
    before = piece;
  }
  return words;
}

}  // namespace

QString joinLines(const QStringList& texts) {
  if (texts.size() == 1) return normaliseText(texts[0]);
  QString result;
  qsizetype capacity = 0;
  for (const QString& text : texts) capacity += text.size() + 1;
  result.reserve(capacity);
  for (const QString& raw : texts) {
    const QString piece = normaliseText(raw);
    if (piece.isEmpty()) continue;
    if (repairs_hyphen(result, piece)) {
      result.chop(1);
    } else if (!result.isEmpty()) {
      result += u' ';
    }
    result += piece;
  }
  return result;
}

QString trim_end(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && is_space(text[end - 1])) --end;
  return text.left(end);
}

QString blockText(const Block& block) {
  QStringList texts;
  texts.reserve(block.lines.size());
  for (const auto& line : block.lines) texts.append(line.text);
  return joinLines(texts);
}

QString stripListMarker(const QString& text) {
  const qsizetype start = item_start(text);
  return start == 0 ? text : text.mid(start);
}

QStringList listItems(const Block& block) {
  QStringList items;
  items.reserve(block.lines.size());
  for (const auto& line : block.lines) items.append(stripListMarker(line.text));
  return items;
}

TextRows tableCells(const Block& block) {
  TextRows rows;
  if (!block.rows) return rows;
  rows.reserve(block.rows->size());
  for (const auto& row : *block.rows) {
    QStringList cells;
    cells.reserve(row.size());
    for (const auto& cell : row) cells.append(cell.text);
    rows.push_back(std::move(cells));
  }
  return rows;
}

TextRows padRows(TextRows rows) {
  qsizetype width = 0;
  // The width must be known before any row is extended, hence two passes.
  for (const auto& row : rows) width = std::max(width, row.size());
  for (auto& row : rows) {
    while (row.size() < width) row.append(QString());
  }
  return rows;
}

QString codeText(const Block& block) {
  QString out;
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    // Depends on the index, not on `out` being non-empty, so an empty first line still gets its
    // line feed.
    if (i > 0) out += u'\n';
    out += block.lines[i].raw;
  }
  return out;
}

std::int64_t countTreeWords(const BlockTree& blocks) {
  std::int64_t total = 0;
  for (const auto& block : blocks) {
    if (block.rows) {
      for (const auto& row : *block.rows) {
        for (const auto& cell : row) total += countWords(cell.text);
      }
    } else if (block.type == BlockType::List) {
      for (const auto& line : block.lines) {
        total += countWords(QStringView(line.text).mid(item_start(line.text)));
      }
    } else {
      total += joined_words(block.lines);
    }
  }
  return total;
}

std::int64_t countTreeLines(const BlockTree& blocks) {
  std::int64_t total = 0;
  for (const auto& block : blocks) {
    if (block.rows) {
      // Each cell adds one, even an empty one.
      for (const auto& row : *block.rows) total += static_cast<std::int64_t>(row.size());
    } else {
      total += static_cast<std::int64_t>(block.lines.size());
    }
  }
  return total;
}

}  // namespace vantu::structure
