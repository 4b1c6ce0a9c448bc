/*
 * Builds a made-up page line by line from a seeded random generator, and beside it the JSON answer
 * that sorts those lines into blocks. A block method picks its sizes, adds its lines through
 * line(), which moves the shared vertical position down and hands back an id, and passes the ids
 * to block(). Each id ends up in the lineIds of one block or in the dropped list, so the answer
 * accounts for the whole capture. The random draws form one sequence, so adding or reordering a
 * pick changes what is generated after it.
 */
#include "bench/structure/corpus.h"

#include <array>
#include <random>

#include "core/base/json.h"

namespace vantu::bench {
namespace {

using json::Json;

constexpr std::array kWords = {
    "the",     "of",        "and",      "to",          "report",    "in",       "for",
    "is",      "on",        "that",     "budget",      "this",      "with",     "meeting",
    "it",      "not",       "or",       "be",          "quarterly", "from",     "at",
    "release", "customer",  "all",      "have",        "new",       "more",     "schedule",
    "was",     "we",        "will",     "can",         "review",    "about",    "if",
    "page",    "network",   "has",      "results",     "but",       "our",      "one",
    "other",   "deadline",  "no",       "information", "time",      "they",     "project",
    "service", "migration", "database", "agreement",   "invoice",   "shipping", "approval",
};
constexpr double kCharWidth = 0.006;

class Builder {
 public:
  explicit Builder(unsigned seed) : m_random(seed) {}

  Capture build(int line_count) {
    // Blocks are never cut short, so the last one can pass the target: a table of 6 rows and 4
    // columns begun one line short adds 24 lines, 23 too many. A line_count of 0 gives no lines.
    while (int(m_capture.lines.size()) < line_count) {
      switch (pick(10)) {
        case 0:
          heading();
          break;
        case 1:
        case 2:
          list();
          break;
        case 3:
          table();
          break;
        case 4:
          code();
          break;
        case 5:
          page_number();
          break;
        default:
          paragraph();
      }
    }
    Json answer = Json::object();
    answer["blocks"] = std::move(m_blocks);
    answer["dropped"] = std::move(m_dropped);
    m_capture.answer = QString::fromStdString(json::dump(answer));
    // Moves the members out, so a Builder can build only once.
    return std::move(m_capture);
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

  QString words(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out.append(kWords[pick(int(kWords.size()))]);
    return out.join(' ');
  }

  // Adds a line at the next position and gives its id.
  int line(const QString& text, double x, double height = 0.02) {
    // The id is also the line's index in m_capture.lines, so it has to be taken before the
    // push_back.
    const int id = int(m_capture.lines.size());
    m_y += height * 1.4;
    m_capture.lines.push_back(structure::InputLine{
        id, text, structure::Box{x, m_y, kCharWidth * double(text.size()), height}, 0.93});
    return id;
  }

  void block(const char* type, const Json& ids, Json extra = Json::object()) {
    Json entry = Json::object();
    entry["type"] = type;
    for (auto& [key, value] : extra.items()) entry[key] = value;
    entry["lineIds"] = ids;
    m_blocks.push_back(std::move(entry));
  }

  void heading() {
    m_y += 0.02;
    // The braces around the single id make a one-element JSON array, the shape lineIds has in the
    // other blocks.
    block("heading", {line(words(2 + pick(4)), 0.05, 0.035)}, {{"level", 1 + pick(3)}});
  }

  // Wrapped prose; now and then a word is broken with a hyphen across two lines.
  void paragraph() {
    Json ids = Json::array();
    const int count = 2 + pick(5);
    for (int i = 0; i < count; ++i) {
      QString text = words(8 + pick(6));
      if (i + 1 < count && pick(3) == 0)
        text += QStringLiteral(" sche-");  // "schedules" is no recognised word
      // back() is this paragraph's previous line. The last line never gets a broken word, so no
      // paragraph leaves a half for the next one.
      if (i > 0 && m_capture.lines.back().text.endsWith('-'))
        text.prepend(QStringLiteral("dules "));
      ids.push_back(line(text, 0.05));
    }
    block("paragraph", ids);
  }

  void list() {
    const bool ordered = pick(2) == 0;
    Json ids = Json::array();
    const int count = 3 + pick(5);
    for (int i = 0; i < count; ++i) {
      const QString marker = ordered ? QString::number(i + 1) + ". " : QStringLiteral("\u2022 ");
      ids.push_back(line(marker + words(2 + pick(6)), 0.08));
    }
    block("list", ids, {{"ordered", ordered}});
  }

  void table() {
    const int columns = 2 + pick(3);
    const int rows = 3 + pick(4);
    Json ids = Json::array();
    Json cells = Json::array();
    for (int r = 0; r < rows; ++r) {
      Json row = Json::array();
      for (int c = 0; c < columns; ++c) {
        const QString text = c == 0 ? words(1 + pick(2)) : QString::number(pick(100000) / 100.0);
        const int id = line(text, 0.05 + 0.25 * c);
        if (c > 0) m_y -= 0.028;  // cells of a row share a baseline
        ids.push_back(id);
        row.push_back(id);
      }
      cells.push_back(std::move(row));
    }
    block("table", ids, {{"rows", std::move(cells)}});
  }

  void code() {
    Json ids = Json::array();
    const int count = 3 + pick(6);
    int depth = 0;
    for (int i = 0; i < count; ++i) {
      // The indent appears both in the text and in x: 4 spaces at kCharWidth 0.006 are the 0.024
      // added per depth.
      const QString text =
          QString(depth * 4, ' ') +
          QStringLiteral("call_%1(%2, \"%3\");").arg(pick(90)).arg(pick(9)).arg(words(1));
      ids.push_back(line(text, 0.09 + 0.024 * depth, 0.018));
      // Moves one level in, one level out or stays, within 0 to 3.
      depth = std::max(0, std::min(3, depth + pick(3) - 1));
    }
    block("code", ids);
  }

  void page_number() {
    const int id = line(QStringLiteral("Page %1").arg(++m_page), 0.85, 0.015);
    m_dropped.push_back(Json::object({{"lineId", id}, {"reason", "page number"}}));
  }

  std::mt19937 m_random;
  Capture m_capture;
  // Starts as an empty array, since a default Json is null and a capture without blocks would
  // otherwise say null.
  Json m_blocks = Json::array();
  Json m_dropped = Json::array();
  double m_y = 0;
  int m_page = 0;
};

}  // namespace

Capture make_capture(int line_count, unsigned seed) { return Builder(seed).build(line_count); }

}  // namespace vantu::bench
