// Test helpers of the cleaners: a fake model that answers each kind of request through a function
// of its own and keeps every request, and small capture parts built from texts.
#pragma once

#include <QRegularExpression>
#include <functional>
#include <map>
#include <vector>

#include "core/base/json.h"
#include "core/cleaners/cleaning_run.h"
#include "core/cleaners/company.h"
#include "core/cleaners/detection.h"
#include "core/cleaners/rewriting.h"
#include "core/structure/block_tree.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners::testing {

using structure::Block;
using structure::BlockLine;
using structure::BlockType;
using structure::CapturePart;

// A request as the fake model sees it.
struct Seen {
  QString system;
  QString user;
  json::Json schema;
  std::map<int, QString> passages;  // the "[id] text" lines after PASSAGES:
};

// Takes a ChatML prompt apart; when the pattern does not match, both captures are empty, so system
// and user stay empty and no passages are found.
inline Seen read_request(const llm::ModelRequest& request) {
  Seen seen;
  static const QRegularExpression chat(
      "<\\|im_start\\|>system\\n(.*)<\\|im_end\\|>\\n<\\|im_start\\|>user\\n(.*)<\\|im_end\\|>",
      QRegularExpression::DotMatchesEverythingOption);
  const auto match = chat.match(request.prompt);
  seen.system = match.captured(1);
  seen.user = match.captured(2);
  seen.schema = json::parse(request.schema.toStdString());
  const qsizetype from = seen.user.indexOf("PASSAGES:\n");
  if (from >= 0) {
    static const QRegularExpression line("^\\[(\\d+)\\] (.*)$");
    // The 10 skips "PASSAGES:\n" itself. Each row is matched alone, so "[3] Hello" gives
    // passages[3] = "Hello", while a row without an id in brackets is dropped, even if it
    // continues a passage. A repeated id keeps its last text.
    for (const auto& text : seen.user.mid(from + 10).split('\n')) {
      const auto m = line.match(text);
      if (m.hasMatch()) seen.passages[m.captured(1).toInt()] = m.captured(2);
    }
  }
  return seen;
}

// A runner that answers by request type; every request is kept for later checks.
struct FakeModel : llm::ModelRunner {
  std::function<QString(const Seen&)> detect = [](const Seen&) { return R"({"found":[]})"; };
  std::function<QString(const Seen&)> confirm = [](const Seen&) { return R"({"answers":[]})"; };
  std::function<QString(const Seen&)> company = [](const Seen&) { return R"({"terms":[]})"; };
  // Default rewrite: every passage back as it was.
  std::function<QString(const Seen&)> rewrite = [](const Seen& seen) {
    // Starts as an array so that a request without passages is answered with an empty list.
    json::Json list = json::Json::array();
    for (const auto& [id, text] : seen.passages) {
      list.push_back({{"id", id}, {"text", text.toStdString()}});
    }
    return QString::fromStdString(json::dump({{"passages", list}}));
  };
  // Also answers any request whose system prompt equals none of the four that run compares.
  std::function<QString(const Seen&)> swap = [](const Seen&) { return R"({"swaps":[]})"; };
  std::vector<Seen> requests;

  QString run(const llm::ModelRequest& request, std::stop_token) override {
    Seen seen = read_request(request);
    // Kept before the answer is made, so a request whose answer function throws can still be
    // checked.
    requests.push_back(seen);
    // The kind is told by exact equality with the system prompt constants; a prompt that differs
    // by one character falls through to swap.
    if (seen.system == kDetectionSystemPrompt) return detect(seen);
    if (seen.system == kConfirmSystemPrompt) return confirm(seen);
    if (seen.system == kCompanySystemPrompt) return company(seen);
    if (seen.system == kRewriteSystemPrompt) return rewrite(seen);
    return swap(seen);
  }
};

// Holds the normalised text and the text as given; the last member stays empty.
inline BlockLine line(std::int64_t id, const QString& text) {
  return BlockLine{id, structure::normaliseText(text), text, {}};
}

inline CapturePart part_of(const std::vector<std::pair<BlockType, QStringList>>& blocks) {
  CapturePart part;
  // Ids run on across blocks: a heading with one text and a paragraph with two get 0, then 1 and
  // 2.
  std::int64_t id = 0;
  for (const auto& [type, texts] : blocks) {
    Block block;
    block.type = type;
    for (const auto& text : texts) block.lines.push_back(line(id++, text));
    part.blocks.push_back(block);
  }
  // The counts are taken from the finished blocks, so this has to follow the loop.
  part.meta.wordCount = structure::countTreeWords(part.blocks);
  part.meta.lineCount = structure::countTreeLines(part.blocks);
  part.meta.blockCount = std::int64_t(part.blocks.size());
  return part;
}

// Gives one text per block, in order; where one part ends and the next begins is not kept.
inline QStringList texts_of(const std::vector<CapturePart>& parts) {
  QStringList out;
  for (const auto& part : parts) {
    for (const auto& block : part.blocks) out.append(structure::blockText(block));
  }
  return out;
}

}  // namespace vantu::cleaners::testing
