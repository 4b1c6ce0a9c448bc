// The model's answer: whatever the runner prints goes through the clean-up and the checks that
// turn it into a block tree. The only way to refuse it is a StructureError; a tree that comes out
// holds only recognised lines, each once.
//
// Input: recognised line texts, one per line, then a line "---", then the runner's output. Without
// the separator the whole input is the output and the lines are a fixed short page.
#include <QString>
#include <QStringList>
#include <set>
#include <string_view>
#include <vector>

#include "core/structure/build_tree.h"
#include "core/structure/layout_request.h"
#include "core/structure/structure_errors.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace vantu::structure;

std::vector<InputLine> input_lines(const QStringList& texts) {
  std::vector<InputLine> lines;
  for (const QString& text : texts) {
    const double y = 0.05 * double(lines.size());
    lines.push_back(InputLine{std::int64_t(lines.size()), text, Box{0.05, y, 0.6, 0.03}, 0.9});
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vantu::fuzz::text_of(data, size);
  constexpr std::string_view kSeparator = "\n---\n";
  const std::size_t split = input.find(kSeparator);
  QStringList texts = {
      "Meeting notes", "We agreed to ship on Fri-", "day and review.", "Name", "Owner", "Page 2"};
  std::string_view output = input;
  if (split != std::string_view::npos) {
    texts = QString::fromUtf8(input.data(), qsizetype(split)).split(u'\n');
    output = input.substr(split + kSeparator.size());
  }
  const std::vector<InputLine> lines = input_lines(texts);
  const QString answer =
      cleanModelOutput(QString::fromUtf8(output.data(), qsizetype(output.size())));
  try {
    const BlockTree tree = buildTree(lines, answer);
    std::set<std::int64_t> used;
    for (const Block& block : tree) {
      for (const BlockLine& line : block.lines) {
        vantu::fuzz::require(line.id >= 0 && line.id < std::int64_t(lines.size()),
                             "a tree line is a recognised line");
        vantu::fuzz::require(used.insert(line.id).second, "a recognised line is used once");
      }
    }
  } catch (const StructureError&) {
  }
  return 0;
}
