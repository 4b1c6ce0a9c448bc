/*
 * Turns a read document into one CapturePart. planChunks walks the pages in order and yields
 * either the file's own blocks or windows of lines, made by stackPages, splitIntoWindows and
 * renormaliseWindow. structureDocument takes these items in the same order: blocks are moved
 * across, and lines go to the model through structureChunk, which retries, halves and joins. Where
 * two chunks or two halves meet, mergeAcross decides whether a block was cut. Line ids are local
 * to a window until structureDocument numbers them across the whole document at the end.
 */
#include "core/documents/document_flow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "core/base/errors.h"
#include "core/base/text.h"
#include "core/documents/block_builder.h"
#include "core/documents/document_error.h"
#include "core/documents/document_json.h"
#include "core/structure/layout_request.h"
#include "core/structure/text_utils.h"

namespace vantu::documents {
namespace {

using structure::Block;
using structure::BlockLine;
using structure::BlockTree;
using structure::BlockType;
using structure::InputLine;

constexpr double kWindowLineHeight = 0.025;
// Share of a list's width, measured from its right edge, in which a line must end to count as
// full.
constexpr double kWrapReach = 0.15;
constexpr qsizetype kWrapMinLength = 30;

// Closing quotes and brackets count as endings, so a paragraph that closes with a quotation is
// taken as finished. The text is not trimmed first, and empty text has no ending.
bool ends_sentence(const QString& text) {
  static const QString kEndings = QString::fromUtf8(".!?:;…\"'”’)]");
  return !text.isEmpty() && kEndings.contains(text.back());
}

// Decodes to UCS-4 because a letter outside the basic plane is two QChars, and neither half alone
// is lower case.
bool starts_lower_or_number(const QString& text) {
  if (text.isEmpty()) return false;
  const char32_t first = text.toUcs4().front();
  return QChar::isLower(first) || QChar::isNumber(first);
}

// Leaves numbers out, unlike the test above: in a list, a line that starts with a digit may be the
// next item, such as "2.", and must not be joined.
bool starts_lower(const QString& text) {
  return !text.isEmpty() && QChar::isLower(text.toUcs4().front());
}

double bottom(const InputLine& line) { return line.box.y + line.box.h; }

std::vector<InputLine> lines_of(const std::vector<StackedLine>& window) {
  std::vector<InputLine> lines;
  lines.reserve(window.size());
  for (const auto& stacked : window) lines.push_back(stacked.line);
  return lines;
}

std::size_t column_count(const Block& table) {
  std::size_t columns = 0;
  for (const auto& row : *table.rows) columns = std::max(columns, row.size());
  return columns;
}

// Makes rows comparable by text alone, since ids and boxes can differ between two copies of one
// header.
QString row_key(const std::vector<BlockLine>& row) {
  QStringList texts;
  for (const auto& cell : row) texts << cell.text;
  return texts.join('\t');
}

void append_lines(Block& to, const Block& from) {
  to.lines.insert(to.lines.end(), from.lines.begin(), from.lines.end());
}

// The merged block when `first` continues `last`, else `first` appended.
void append_merging(BlockTree& blocks, BlockTree next) {
  // Only the two blocks that touch the seam can be parts of one, so a single pair is tried and the
  // rest of `next` is moved over as it is.
  auto it = next.begin();
  if (!blocks.empty() && it != next.end()) {
    if (auto merged = mergeAcross(blocks.back(), *it)) {
      blocks.back() = std::move(*merged);
      ++it;
    }
  }
  blocks.insert(blocks.end(), std::make_move_iterator(it), std::make_move_iterator(next.end()));
}

}  // namespace

std::vector<WorkItem> planChunks(const ReadDocument& document) {
  std::vector<WorkItem> items;
  std::vector<LineGroup> pending;
  // Turns the lines gathered so far into items. It runs before blocks are added, which keeps the
  // items in document order.
  const auto flush = [&] {
    if (pending.empty()) return;
    for (auto& window : splitIntoWindows(stackPages(pending))) {
      const QString& first = document.pages[window.front().page].label;
      const QString& last = document.pages[window.back().page].label;
      WorkItem item;
      item.label = first == last ? first : first + " to " + last;
      item.lines = lines_of(window);
      items.push_back(std::move(item));
    }
    pending.clear();
  };
  for (std::size_t index = 0; index < document.pages.size(); ++index) {
    bool had_blocks = false;
    for (const auto& segment : document.pages[index].segments) {
      if (segment.kind == DocumentSegment::Kind::Blocks) {
        flush();
        items.push_back({&segment.blocks, {}, document.pages[index].label});
        had_blocks = true;
      } else if (!segment.lines.empty()) {
        pending.push_back({segment.lines, index});
      }
    }
    // Lines on a page with blocks don't run on into the next page, while pages holding only lines
    // share windows.
    if (had_blocks) flush();
  }
  flush();
  return items;
}

std::vector<StackedLine> stackPages(const std::vector<LineGroup>& groups) {
  std::vector<StackedLine> stacked;
  std::optional<double> running_bottom;
  for (const auto& group : groups) {
    if (group.lines.empty()) continue;
    double top = std::numeric_limits<double>::infinity();
    std::vector<double> heights;
    for (const auto& line : group.lines) {
      top = std::min(top, line.box.y);
      heights.push_back(line.box.h);
    }
    double gap = 1.5 * median(std::move(heights));
    if (gap == 0) gap = 0.01;
    // The first group keeps its own y. Later ones move as a whole: with a bottom at 0.62, a gap of
    // 0.06 and a top at 0.1, the shift is 0.58 and the group starts at 0.68.
    const double shift = running_bottom ? *running_bottom + gap - top : 0;
    for (const auto& line : group.lines) {
      StackedLine placed{line, group.page};
      placed.line.id = std::int64_t(stacked.size());
      placed.line.box.y += shift;
      stacked.push_back(std::move(placed));
    }
    double lowest = running_bottom.value_or(-std::numeric_limits<double>::infinity());
    // Looks at every line placed so far, because the last one in order need not reach lowest.
    for (const auto& line : stacked) lowest = std::max(lowest, bottom(line.line));
    running_bottom = lowest;
  }
  return stacked;
}

std::vector<std::vector<StackedLine>> splitIntoWindows(const std::vector<StackedLine>& lines,
                                                       std::size_t size) {
  std::vector<std::vector<StackedLine>> windows;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.size();
    // A remainder that fits goes whole. Otherwise at least size + 1 lines are left, so lines[at]
    // exists even when k equals size.
    if (lines.size() - start > size) {
      double largest = -std::numeric_limits<double>::infinity();
      for (std::size_t k = (size * 3) / 4; k <= size; ++k) {
        const std::size_t at = start + k;
        const double gap = lines[at].line.box.y - bottom(lines[at - 1].line);
        // With >= the later of two equal gaps wins, which keeps windows full: at size 80 the cut
        // falls after 60 to 80 lines, and after 80 if all gaps are equal.
        if (gap >= largest) {
          largest = gap;
          end = at;
        }
      }
    }
    std::vector<StackedLine> window(lines.begin() + std::ptrdiff_t(start),
                                    lines.begin() + std::ptrdiff_t(end));
    const auto renormalised = renormaliseWindow(lines_of(window));
    for (std::size_t i = 0; i < window.size(); ++i) window[i].line = renormalised[i];
    windows.push_back(std::move(window));
    start = end;
  }
  return windows;
}

std::vector<InputLine> renormaliseWindow(std::vector<InputLine> lines) {
  if (lines.empty()) return lines;
  double top = std::numeric_limits<double>::infinity();
  double lowest = -std::numeric_limits<double>::infinity();
  std::vector<double> heights;
  for (const auto& line : lines) {
    top = std::min(top, line.box.y);
    lowest = std::max(lowest, bottom(line));
    heights.push_back(line.box.h);
  }
  double extent = lowest - top;
  // Extent and median are divisors, so 1 stands in for zero and lines without height still give
  // finite values.
  if (extent == 0) extent = 1;
  double m = median(std::move(heights));
  if (m == 0) m = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].id = std::int64_t(i);
    lines[i].box.y = (lines[i].box.y - top) / extent;
    // Heights scale by the median and not by the extent, so a line of twice the median height
    // becomes 0.05 however long the window is.
    lines[i].box.h = kWindowLineHeight * lines[i].box.h / m;
  }
  return lines;
}

std::size_t findSplitPoint(const std::vector<InputLine>& lines) {
  const std::size_t n = lines.size();
  // Keeps both halves from being tiny: for 12 lines the candidates are 3 to 9, so each half gets
  // at least 3.
  const std::size_t from = std::max<std::size_t>(1, n / 4);
  const std::size_t to = std::min((3 * n + 3) / 4, n - 1);
  std::optional<std::size_t> split;
  double largest = -std::numeric_limits<double>::infinity();
  // The n > 1 test also covers empty input, where n - 1 wraps around. For 0 or 1 lines the result
  // is 0.
  for (std::size_t i = from; i <= to && n > 1; ++i) {
    const double gap = lines[i].box.y - bottom(lines[i - 1]);
    if (gap > largest) {
      largest = gap;
      split = i;
    }
  }
  return split.value_or(n / 2);
}

std::optional<Block> mergeAcross(const Block& last, const Block& first) {
  if (last.type != first.type) return std::nullopt;
  switch (last.type) {
    // Both sides must look cut: no sentence ending before the seam, and a lower-case letter or a
    // number after it. An empty second paragraph is therefore not merged.
    case BlockType::Paragraph: {
      if (ends_sentence(structure::blockText(last))) return std::nullopt;
      if (!starts_lower_or_number(structure::blockText(first))) return std::nullopt;
      Block merged = last;
      append_lines(merged, first);
      return merged;
    }
    case BlockType::List: {
      if (last.ordered.value_or(false) != first.ordered.value_or(false)) return std::nullopt;
      Block merged = last;
      append_lines(merged, first);
      return merged;
    }
    case BlockType::Code: {
      Block merged = last;
      append_lines(merged, first);
      return merged;
    }
    case BlockType::Table: {
      if (!last.rows || !first.rows) return std::nullopt;
      if (column_count(last) != column_count(first)) return std::nullopt;
      Block merged = last;
      auto row = first.rows->begin();
      // A table that goes on after the seam may repeat its header, so a first row with the same
      // texts as the header is dropped.
      if (row != first.rows->end() && !last.rows->empty() &&
          row_key(*row) == row_key(last.rows->front())) {
        ++row;
      }
      merged.rows->insert(merged.rows->end(), row, first.rows->end());
      // A table's `lines` list its cells row by row, so they are rebuilt from the merged rows,
      // without the dropped header.
      merged.lines.clear();
      for (const auto& cells : *merged.rows) {
        merged.lines.insert(merged.lines.end(), cells.begin(), cells.end());
      }
      return merged;
    }
    default:
      return std::nullopt;
  }
}

Block joinWrappedItems(Block block) {
  if (block.type != BlockType::List || block.lines.size() < 2) return block;
  double right = -std::numeric_limits<double>::infinity();
  double left = std::numeric_limits<double>::infinity();
  for (const auto& line : block.lines) {
    right = std::max(right, line.box.x + line.box.w);
    left = std::min(left, line.box.x);
  }
  // For a list reaching from 0.1 to 0.9 this is 0.78: a line that ends further left had room to
  // spare and isn't taken as wrapped.
  const double reach = right - kWrapReach * (right - left);
  std::vector<BlockLine> joined = {block.lines.front()};
  for (std::size_t i = 1; i < block.lines.size(); ++i) {
    // The next line is compared with the item as joined so far, so one item can take in several
    // lines.
    BlockLine& before = joined.back();
    const BlockLine& line = block.lines[i];
    const bool wrapped = before.box.x + before.box.w >= reach &&
                         before.text.size() >= kWrapMinLength && !ends_sentence(before.text) &&
                         starts_lower(line.text);
    if (!wrapped) {
      joined.push_back(line);
      continue;
    }
    const double x = std::min(before.box.x, line.box.x);
    const double line_right = std::max(before.box.x + before.box.w, line.box.x + line.box.w);
    const double line_bottom = line.box.y + line.box.h;
    before.text += ' ' + line.text;
    before.raw += ' ' + line.raw;
    before.box = {x, before.box.y, line_right - x, line_bottom - before.box.y};
  }
  block.lines = std::move(joined);
  return block;
}

BlockTree structureChunk(const std::vector<InputLine>& lines, llm::ModelRunner& runner,
                         const structure::StructureContext& context,
                         const std::stop_token& signal) {
  if (signal.stop_requested()) throw StoppedError();
  // The first run uses the default settings. The second changes temperature and seed, since an
  // identical request could bring back the same failing answer.
  structure::RequestOverrides second;
  second.temperature = 0.3;
  second.seed = 7;
  std::exception_ptr last_error;
  for (const auto& settings : {structure::RequestOverrides{}, second}) {
    try {
      return structure::structureLines(lines, runner, context, signal, settings).blocks;
    } catch (...) {
      last_error = std::current_exception();
    }
    // A stop ends the run in progress with an error; it must not count as a failed answer.
    if (signal.stop_requested()) throw StoppedError();
  }
  // A piece this small gives up with the last error seen. An error from either half below also
  // leaves this function, so one failing piece fails the whole chunk.
  if (lines.size() < kMinHalvedChunk) std::rethrow_exception(last_error);
  const std::size_t split = findSplitPoint(lines);
  const std::vector<InputLine> first(lines.begin(), lines.begin() + std::ptrdiff_t(split));
  const std::vector<InputLine> second_half(lines.begin() + std::ptrdiff_t(split), lines.end());
  // Each half is renormalised so that its ids start at 0 and its y at the top again, as in a
  // window from planChunks.
  BlockTree blocks = structureChunk(renormaliseWindow(first), runner, context, signal);
  append_merging(blocks, structureChunk(renormaliseWindow(second_half), runner, context, signal));
  return blocks;
}

structure::CapturePart structureDocument(ReadDocument document, llm::ModelRunner& runner,
                                         const StructureOptions& options) {
  const std::vector<WorkItem> items = planChunks(document);
  const int total = int(
      std::count_if(items.begin(), items.end(), [](const WorkItem& item) { return !item.blocks; }));
  int done = 0;
  const auto report = [&] {
    if (options.onProgress) {
      options.onProgress({ReadingProgress::Phase::Structuring, done, total, document.ocrPages});
    }
  };
  report();
  const structure::StructureContext context{options.now.value_or(QDateTime::currentDateTimeUtc()),
                                            options.os, QString::fromStdString(options.model.id),
                                            QString::fromStdString(options.model.version)};

  BlockTree blocks;
  bool previous_was_chunk = false;
  for (const WorkItem& item : items) {
    if (item.blocks) {
      // The document is this call's own: the blocks the file gave move into the part.
      auto& given = const_cast<BlockTree&>(*item.blocks);
      blocks.insert(blocks.end(), std::make_move_iterator(given.begin()),
                    std::make_move_iterator(given.end()));
      // Blocks given by the file are never merged with the chunk that follows them.
      previous_was_chunk = false;
      continue;
    }
    if (options.signal.stop_requested()) throw StoppedError();
    BlockTree chunk;
    try {
      chunk = structureChunk(item.lines, runner, context, options.signal);
    } catch (const StoppedError&) {
      throw;
    } catch (...) {
      // The reason (no model, a runner that failed, an answer that never checked out, a full
      // cache) is part of the message: the window shows nothing else.
      const QString where = document.pages.size() == 1 ? QString() : " (" + item.label + ")";
      // Trimmed and closed with a full stop where it lacks an ending, so that "out of memory\n"
      // fits between the two fixed sentences.
      QString reason =
          text::trimmed(QString::fromStdString(root_message_of(std::current_exception())));
      if (!reason.isEmpty() && !QStringLiteral(".!?").contains(reason.back())) reason += u'.';
      // Both values go into one arg call: with chained calls, a %1 or %2 inside the first value
      // would be replaced as well.
      throw DocumentError(
          "structure_failed",
          QString("Couldn't structure part of this document%1. %2 Nothing was copied.")
              .arg(where, reason),
          std::current_exception());
    }
    for (Block& block : chunk) block = joinWrappedItems(std::move(block));
    if (previous_was_chunk) {
      append_merging(blocks, std::move(chunk));
    } else {
      blocks.insert(blocks.end(), std::make_move_iterator(chunk.begin()),
                    std::make_move_iterator(chunk.end()));
    }
    previous_was_chunk = true;
    ++done;
    report();
  }
  if (blocks.empty()) throw DocumentError("no_text", kNoTextInDocumentMessage);

  // Each chunk counted its ids from 0, so they are given anew once the order is final. Table cells
  // sit in both `rows` and `lines`; copying `lines` from the numbered cells keeps the two alike.
  std::int64_t id = 0;
  for (Block& block : blocks) {
    if (block.rows) {
      block.lines.clear();
      for (auto& row : *block.rows) {
        for (auto& cell : row) {
          cell.id = id++;
          block.lines.push_back(cell);
        }
      }
    } else {
      for (auto& line : block.lines) line.id = id++;
    }
  }

  structure::CapturePart part = structure::capture_part(std::move(blocks), context);
  part.meta.source = document_source(document);
  return part;
}

structure::CapturePart readDocumentFile(const QString& name, const QByteArray& bytes,
                                        llm::ModelRunner& runner, ocr::Recogniser& recogniser,
                                        const StructureOptions& options) {
  // Checked here as well, because the bytes need not have come from read_document_bytes.
  if (bytes.size() > kMaxDocumentBytes) throw too_large_error(bytes.size());
  ReadOptions read;
  read.recogniser = &recogniser;
  // Reading and structuring share one callback and one stop token, so the caller follows and stops
  // both through the same options.
  read.onProgress = options.onProgress;
  read.signal = options.signal;
  return structureDocument(readDocument(name, bytes, read), runner, options);
}

}  // namespace vantu::documents
