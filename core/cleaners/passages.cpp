/*
 * Flattens block trees into a numbered list of texts and writes changed texts back to where they
 * came from. collectPassages records the part, block and line or cell of each text, and
 * applyPassages follows those indexes unchecked, so it must get the same parts again. In between,
 * batchPassages and formatPassages cut the list into groups for prompts and print each text under
 * the id that later keys its new text.
 */
#include "core/cleaners/passages.h"

#include <algorithm>
#include <set>

#include "core/base/text.h"
#include "core/structure/structuring.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {
namespace {

using structure::Block;
using structure::BlockLine;
using structure::BlockType;
using structure::Box;
using structure::CapturePart;

// The smallest box holding all the lines; all zero without lines.
Box bounding_box(const std::vector<BlockLine>& lines) {
  if (lines.empty()) return Box{};
  double left = lines.front().box.x, top = lines.front().box.y;
  // Edges are tracked instead of sizes, because widths of shifted boxes cannot be compared: x 0.05
  // with w 0.3 and x 0.1 with w 0.7 give a right edge of 0.8 and a width of 0.75.
  double right = left + lines.front().box.w, bottom = top + lines.front().box.h;
  for (const auto& line : lines) {
    left = std::min(left, line.box.x);
    top = std::min(top, line.box.y);
    right = std::max(right, line.box.x + line.box.w);
    bottom = std::max(bottom, line.box.y + line.box.h);
  }
  return Box{left, top, right - left, bottom - top};
}

// Sets both spellings together, raw with its spacing and text normalised, and leaves the line's id
// and box alone.
void rewrite_line(BlockLine& line, const QString& text) {
  line.text = structure::normaliseText(text);
  line.raw = text;
}

void apply_to_block(Block& block, const Passage& passage, const QString& text) {
  switch (passage.kind) {
    case PassageKind::Item:
    case PassageKind::Code:
      // An item's index is its place in listItems, so that list must have one entry per line, in
      // the same order.
      rewrite_line(block.lines[passage.at.line], text);
      return;
    case PassageKind::Cell: {
      auto& rows = *block.rows;
      rewrite_line(rows[passage.at.row][passage.at.col], text);
      // The table's lines are a flat copy of its rows and are rebuilt to agree with them. In a
      // table of two columns, cell (1, 0) lands in lines[2].
      block.lines.clear();
      for (const auto& row : rows) block.lines.insert(block.lines.end(), row.begin(), row.end());
      return;
    }
    case PassageKind::Paragraph:
    case PassageKind::Heading:
    case PassageKind::Caption: {
      BlockLine line;
      // The id and the box come from the old lines, so both are read before the lines are
      // replaced.
      line.id = block.lines.empty() ? 0 : block.lines.front().id;
      line.box = bounding_box(block.lines);
      rewrite_line(line, text);
      block.lines = {std::move(line)};
      return;
    }
  }
}

}  // namespace

QString passage_kind_name(PassageKind kind) {
  switch (kind) {
    case PassageKind::Paragraph:
      return QStringLiteral("paragraph");
    case PassageKind::Heading:
      return QStringLiteral("heading");
    case PassageKind::Caption:
      return QStringLiteral("caption");
    case PassageKind::Item:
      return QStringLiteral("item");
    case PassageKind::Cell:
      return QStringLiteral("cell");
    case PassageKind::Code:
      return QStringLiteral("code");
  }
  return {};
}

Passages collectPassages(const std::vector<CapturePart>& parts) {
  Passages passages;
  auto add = [&passages](PassageKind kind, QString text, PassageLocation at) {
    // The size before the push serves as the id, so an id is also the passage's index in the list,
    // counting on across parts.
    passages.push_back(Passage{int(passages.size()), kind, std::move(text), at});
  };
  for (int p = 0; p < int(parts.size()); ++p) {
    const auto& blocks = parts[p].blocks;
    for (int b = 0; b < int(blocks.size()); ++b) {
      const Block& block = blocks[b];
      switch (block.type) {
        case BlockType::List: {
          const QStringList items = structure::listItems(block);
          for (int l = 0; l < int(items.size()); ++l) {
            add(PassageKind::Item, items[l], {p, b, l, -1, -1});
          }
          break;
        }
        case BlockType::Table:
          // A table without rows gives no passages, even if it has lines.
          if (!block.rows) break;
          for (int r = 0; r < int(block.rows->size()); ++r) {
            const auto& row = (*block.rows)[r];
            for (int c = 0; c < int(row.size()); ++c) {
              add(PassageKind::Cell, row[c].text, {p, b, -1, r, c});
            }
          }
          break;
        case BlockType::Code:
          for (int l = 0; l < int(block.lines.size()); ++l) {
            // Code is collected from raw, since the normalised text loses the indentation.
            add(PassageKind::Code, block.lines[l].raw, {p, b, l, -1, -1});
          }
          break;
        case BlockType::Heading:
          add(PassageKind::Heading, structure::blockText(block), {p, b});
          break;
        case BlockType::Caption:
          add(PassageKind::Caption, structure::blockText(block), {p, b});
          break;
        case BlockType::Paragraph:
          add(PassageKind::Paragraph, structure::blockText(block), {p, b});
          break;
      }
    }
  }
  return passages;
}

std::vector<CapturePart> applyPassages(const std::vector<CapturePart>& parts,
                                       const Passages& passages, const PassageTexts& texts) {
  std::vector<const Passage*> changed;
  for (const auto& passage : passages) {
    const auto found = texts.find(passage.id);
    // Equal text is left out because writing it back is not neutral: a paragraph of three lines
    // would shrink to one. Ids in texts that belong to no passage are ignored.
    if (found != texts.end() && found->second != passage.text) changed.push_back(&passage);
  }
  if (changed.empty()) return parts;

  std::vector<CapturePart> result = parts;
  std::set<int> changed_parts;
  for (const Passage* passage : changed) {
    Block& block = result[passage->at.part].blocks[passage->at.block];
    apply_to_block(block, *passage, texts.at(passage->id));
    changed_parts.insert(passage->at.part);
  }
  // Merged lines and new words change the counts. This runs after all changes, once for each part
  // touched.
  for (int p : changed_parts) structure::recount_meta(result[p]);
  return result;
}

std::vector<Passages> batchPassages(const Passages& passages) {
  std::vector<Passages> batches;
  Passages current;
  qsizetype words = 0;
  for (const auto& passage : passages) {
    const qsizetype count = structure::countWords(passage.text);
    // The limits are tested before the passage joins: 200 and 60 words fill a batch exactly, and
    // one more word opens the next. The check for an empty batch lets a passage of 300 words in
    // without first emitting an empty group.
    if (!current.empty() &&
        (words + count > kBatchWords || int(current.size()) >= kBatchPassages)) {
      batches.push_back(std::move(current));
      // A moved-from vector has no guaranteed content, so it is emptied before reuse.
      current.clear();
      words = 0;
    }
    current.push_back(passage);
    words += count;
  }
  if (!current.empty()) batches.push_back(std::move(current));
  return batches;
}

QString formatPassages(const Passages& batch) {
  QStringList lines;
  lines.reserve(batch.size());
  for (const auto& passage : batch) {
    QString collapsed;
    collapsed.reserve(passage.text.size());
    bool in_space = false;
    for (QChar c : passage.text) {
      // Line feeds count as whitespace too, which keeps each passage on one line of the listing. A
      // run at either end becomes one space and is not trimmed away.
      if (text::is_space(c)) {
        if (!in_space) collapsed.append(u' ');
        in_space = true;
      } else {
        collapsed.append(c);
        in_space = false;
      }
    }
    lines.append(u'[' + QString::number(passage.id) + "] " + collapsed);
  }
  return lines.join(u'\n');
}

}  // namespace vantu::cleaners
