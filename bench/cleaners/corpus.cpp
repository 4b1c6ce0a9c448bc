/*
 * Builds benchmark input from a seeded Mersenne Twister. Small helpers each draw words, hex digits
 * or token characters from the generator passed by reference, so every draw moves the state that
 * later draws see. One public function strings their output into a long text, the other wraps it
 * in typed blocks with numbered lines. Adding, dropping or reordering a draw therefore changes
 * everything generated after it for the same seed.
 */
#include "bench/cleaners/corpus.h"

#include <random>

#include "core/structure/text_utils.h"

namespace vantu::bench {
namespace {

using structure::Block;
using structure::BlockLine;
using structure::BlockType;

// All lower case, because the benchmark's instant model rewords only words made wholly of a-z.
const QStringList kWords = {"the",     "release", "build",   "team",   "review", "customer",
                            "queue",   "server",  "report",  "weekly", "agreed", "before",
                            "ship",    "plan",    "support", "number", "change", "after",
                            "meeting", "notes",   "deploy",  "config", "check",  "value"};

// Needs at least one word: the capitalisation indexes the first entry without a check.
QString sentence(std::mt19937& random, int words) {
  QStringList out;
  for (int i = 0; i < words; ++i) out.append(kWords[random() % kWords.size()]);
  out[0][0] = out[0][0].toUpper();
  return out.join(' ') + '.';
}

QString hex(std::mt19937& random, int length) {
  static const char kDigits[] = "0123456789abcdef";
  QString out;
  for (int i = 0; i < length; ++i) out += QChar(kDigits[random() % 16]);
  return out;
}

QString base64ish(std::mt19937& random, int length) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  QString out;
  for (int i = 0; i < length; ++i) out += QChar(kChars[random() % 64]);
  return out;
}

// The form follows n, not chance, so any eight consecutive values give each form once; form 3
// holds two line breaks and so adds three lines.
QString mixed_line(std::mt19937& random, int n) {
  switch (n % 8) {
    case 0:
      return QString("2026-12-15T10:%1:%2Z INFO request id=%3 from 10.0.%4.%5 took %6 ms")
          .arg(random() % 60, 2, 10, QChar('0'))
          .arg(random() % 60, 2, 10, QChar('0'))
          .arg(hex(random, 12))
          .arg(random() % 256)
          .arg(random() % 256)
          .arg(random() % 900);
    case 1:
      return sentence(random, 12 + int(random() % 20));
    case 2:
      return QString("    if (count > %1) { return process(items[%2], \"%3\"); }")
          .arg(random() % 100)
          .arg(random() % 10)
          .arg(hex(random, 6));
    case 3:
      return QString("timeout_ms = %1\nretries = %2\nendpoint = https://api.example.com/v%3/items")
          .arg(random() % 5000)
          .arg(random() % 5)
          .arg(random() % 3);
    case 4:
      return sentence(random, 8) + " Call +44 20 7946 " + QString::number(1000 + random() % 9000) +
             " or mail ops" + QString::number(random() % 100) + "@example.com.";
    case 5:
      return QString("api_key = \"%1\"").arg(base64ish(random, 40));
    case 6:
      return "Authorization: Bearer " + base64ish(random, 48);
    default:
      return sentence(random, 10) + " Card 4111 1111 1111 1111, order " +
             QString::number(random() % 1000000) + ".";
  }
}

BlockLine line(std::int64_t id, const QString& text) {
  return BlockLine{id, structure::normaliseText(text), text, {}};
}

}  // namespace

// Size is tested before each append, so the text ends on a whole entry and may overshoot; the
// characters are all ASCII, so QString length equals UTF-8 bytes.
QString mixed_text(qsizetype bytes, unsigned seed) {
  std::mt19937 random(seed);
  QString text;
  text.reserve(bytes + 256);
  for (int n = 0; text.size() < bytes; ++n) text += mixed_line(random, n) + '\n';
  return text;
}

// A full cycle of four blocks makes 1 + 3 + 4 + 3 = 11 passages. For 200, 18 cycles give 198, then
// a paragraph and a one-item list finish it.
structure::CapturePart capture_of_passages(int passages, unsigned seed) {
  std::mt19937 random(seed);
  structure::CapturePart part;
  std::int64_t id = 0;
  int made = 0;
  for (int kind = 0; made < passages; ++kind) {
    Block block;
    switch (kind % 4) {
      case 0:
        block.type = BlockType::Paragraph;
        // Two lines but one passage; the braced list is evaluated left to right, which keeps the
        // ids ascending.
        block.lines = {line(id++, sentence(random, 14) + " Ask Tom Reed about it."),
                       line(id++, sentence(random, 12))};
        made += 1;
        break;
      case 1:
        block.type = BlockType::List;
        for (int i = 0; i < 3 && made < passages; ++i, ++made) {
          block.lines.push_back(line(id++, "- " + sentence(random, 9)));
        }
        break;
      case 2: {
        block.type = BlockType::Table;
        std::vector<std::vector<BlockLine>> rows;
        for (int r = 0; r < 2; ++r) {
          std::vector<BlockLine> row;
          for (int c = 0; c < 2 && made < passages; ++c, ++made) {
            row.push_back(line(id++, sentence(random, r == 0 ? 2 : 5)));
          }
          // With one passage left, the first row gets a single cell and the second stays empty, so
          // it is dropped.
          if (!row.empty()) rows.push_back(row);
        }
        // Each cell is stored twice under the same id, flat in row order and again by row; keep
        // both in step.
        for (const auto& row : rows) block.lines.insert(block.lines.end(), row.begin(), row.end());
        block.rows = rows;
        break;
      }
      default:
        block.type = BlockType::Code;
        for (int i = 0; i < 3 && made < passages; ++i, ++made) {
          block.lines.push_back(line(id++, "  password = \"" + base64ish(random, 12) + "\""));
        }
        break;
    }
    part.blocks.push_back(block);
  }
  part.meta.wordCount = structure::countTreeWords(part.blocks);
  part.meta.lineCount = structure::countTreeLines(part.blocks);
  part.meta.blockCount = std::int64_t(part.blocks.size());
  return part;
}

}  // namespace vantu::bench
