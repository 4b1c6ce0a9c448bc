/*
 * Reads the bytes of a Word file into document pages. The styles and numbering parts become lookup
 * maps, one walk over the body finds its monospace runs, and BodyWalker then goes through the body
 * in order and turns paragraphs and tables into blocks. Successive list items or code lines gather
 * in an open list or open code block, which has to be flushed before any other block is added, or
 * the blocks would come out of order. The parsed body and the maps must outlive the walker, which
 * keeps only references and node pointers into them.
 */
#include "core/documents/docx_reader.h"

#include <QRegularExpression>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/text.h"
#include "core/documents/block_builder.h"
#include "core/documents/document_error.h"
#include "core/documents/xml_part.h"
#include "core/documents/zip_parts.h"
#include "core/structure/text_utils.h"

namespace vantu::documents {
namespace {

using pugi::xml_node;
using structure::BlockType;
using xml::attribute;
using xml::child;
using xml::child_val;
using xml::first_descendant;
using xml::is;

// A style's `basedOn` chain is followed this far, which also ends circles of styles.
constexpr int kMaxStyleChain = 10;
// Text boxes inside text boxes and tables inside tables are read this deep; a hostile file nests
// them without end.
constexpr int kMaxNesting = 32;
// Word itself never spans more columns than this; a larger span is a hostile file.
constexpr int kMaxColumnSpan = 63;
// Styles, and numbering definitions, read at most: Word itself keeps at most 4,079 styles.
constexpr std::size_t kMaxDefinitions = 100'000;

const QRegularExpression& monospace_fonts() {
  static const QRegularExpression pattern(
      "courier|consolas|menlo|monaco|mono|source code|fira code|lucida console|inconsolata",
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

const QRegularExpression& code_style_name() {
  static const QRegularExpression pattern("code|preformatted|source|verbatim",
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// One style as written in the file, with nothing inherited yet. An empty optional means the style
// itself says nothing, which lets the search go on to the style named by basedOn. That field holds
// a style id, the key in Styles, not a display name.
struct Style {
  QString name;
  std::optional<QString> basedOn;
  std::optional<int> outline;
  std::optional<QString> numId;
  bool mono = false;
};
using Styles = std::map<QString, Style>;

struct Numbering {
  std::map<QString, std::map<int, QString>> formats;  // abstractNumId -> level -> numFmt
  std::map<QString, QString> abstract_of;             // numId -> abstractNumId

  // Follows numId to abstractNumId to the level's format; a miss at any step leaves "bullet", so
  // an unknown list counts as unordered. With numId "3" mapped to "1", and level 0 of "1" being
  // "decimal", the result is true.
  bool ordered(const QString& num_id, int level) const {
    QString format = "bullet";
    if (auto abstract = abstract_of.find(num_id); abstract != abstract_of.end()) {
      if (auto levels = formats.find(abstract->second); levels != formats.end()) {
        if (auto found = levels->second.find(level); found != levels->second.end()) {
          format = found->second;
        }
      }
    }
    return format != "bullet" && format != "none";
  }
};

struct ListRef {
  QString numId;
  int level = 0;
};

struct Paragraph {
  QString text;
  std::vector<const Style*> style;
  std::optional<int> outline;
  std::optional<ListRef> list;
  bool mono = false;
  std::vector<Paragraph> boxes;
};

// A missing value and one that is not a whole number both give nothing, so callers need a single
// fallback for either.
std::optional<int> to_int(const std::optional<QString>& value) {
  if (!value) return std::nullopt;
  bool ok = false;
  const int number = value->toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

// Looks only at the ascii font, and the pattern may match anywhere in the name, so "Courier New"
// and "DejaVu Sans Mono" both count.
bool font_is_mono(const xml_node& fonts) {
  const auto font = attribute(fonts, "ascii");
  return font && font->contains(monospace_fonts());
}

using MonospaceRuns = std::unordered_set<pugi::xml_node_struct*>;

// The runs below `top` whose font is monospace: the ascii font of the first rFonts below a run's
// properties, or below the run itself when it has none. Found in one walk, since runs nested in
// runs share their first rFonts and a search from each run would walk the same subtree again.
MonospaceRuns monospace_runs(const xml_node& top, const ReadingBudget& budget) {
  MonospaceRuns mono;
  struct Seeker {
    xml_node seeker;  // a run without properties, or a run's properties
    xml_node run;
  };
  std::vector<Seeker> pending;  // each an ancestor of the node entered, outermost first
  std::unordered_map<pugi::xml_node_struct*, xml_node> run_of_properties;
  xml::walk(
      top,
      [&](const xml_node& node) {
        budget.check_stop();
        if (is(node, "rFonts")) {
          if (font_is_mono(node)) {
            // This is the first rFonts below every run still waiting, so it settles them all at
            // once. They are cleared even when the font is not monospace, which keeps a later
            // rFonts from deciding for them.
            for (const Seeker& s : pending) mono.insert(s.run.internal_object());
          }
          pending.clear();
        } else if (is(node, "r")) {
          if (const xml_node properties = child(node, "rPr")) {
            // A run with properties starts waiting only when the walk enters those properties, so
            // a font elsewhere in the run cannot answer for it.
            run_of_properties[properties.internal_object()] = node;
          } else {
            pending.push_back({node, node});
          }
        } else if (const auto run = run_of_properties.find(node.internal_object());
                   run != run_of_properties.end()) {
          pending.push_back({node, run->second});
          run_of_properties.erase(run);
        }
      },
      [&](const xml_node& node) {
        // Leaving a seeker that is still waiting means it had no rFonts below it, so its run is
        // not monospace. Checking the last entry is enough because the waiting nodes are nested in
        // each other; after a clear there may be none.
        if (!pending.empty() && pending.back().seeker == node) pending.pop_back();
      });
  return mono;
}

Styles readStyles(const xml::Part& part) {
  Styles styles;
  for (xml_node node = part.root.first_child(); node; node = node.next_sibling()) {
    if (!is(node, "style")) continue;
    const auto id = attribute(node, "styleId");
    if (!id) continue;
    Style style;
    // A style without a name goes by its id, so the name tests for headings, captions and code
    // still have something to match.
    style.name = child_val(node, "name").value_or(*id);
    style.basedOn = child_val(node, "basedOn");
    const xml_node properties = child(node, "pPr");
    style.outline = to_int(child_val(properties, "outlineLvl"));
    style.numId = attribute(first_descendant(properties, "numId"), "val");
    const xml_node run_properties = child(node, "rPr");
    style.mono = font_is_mono(first_descendant(run_properties ? run_properties : node, "rFonts"));
    // When an id is repeated, the later style replaces the earlier one, and the limit below counts
    // distinct ids.
    styles[*id] = std::move(style);
    if (styles.size() > kMaxDefinitions) throw too_much_to_read_error();
  }
  return styles;
}

Numbering readNumbering(const xml::Part& part) {
  Numbering numbering;
  std::size_t definitions = 0;
  for (xml_node node = part.root.first_child(); node; node = node.next_sibling()) {
    // One count covers the top-level nodes and the levels inside them, so many levels under few
    // definitions reach the limit too.
    if (++definitions > kMaxDefinitions) throw too_much_to_read_error();
    if (is(node, "abstractNum")) {
      auto& levels = numbering.formats[attribute(node, "abstractNumId").value_or(QString())];
      for (xml_node level = node.first_child(); level; level = level.next_sibling()) {
        if (!is(level, "lvl")) continue;
        if (++definitions > kMaxDefinitions) throw too_much_to_read_error();
        // A level without a readable ilvl is stored as level 0, and one without a numFmt as a
        // bullet.
        levels[to_int(attribute(level, "ilvl")).value_or(0)] =
            child_val(level, "numFmt").value_or("bullet");
      }
    } else if (is(node, "num")) {
      if (auto id = attribute(node, "numId")) {
        numbering.abstract_of[*id] = child_val(node, "abstractNumId").value_or(QString());
      }
    }
  }
  return numbering;
}

// Elements whose whole subtree must stay out of the text: deleted text, field codes, note
// references and properties. Fallback repeats the content of its alternative, which would
// otherwise be read twice. The tab elements inside pPr define tab stops and would be taken for tab
// characters.
bool is_skipped(const xml_node& node) {
  static const char* const kSkipped[] = {
      "del", "instrText", "delText",           "Fallback",
      "pPr", "rPr",       "footnoteReference", "endnoteReference"};
  for (const char* name : kSkipped) {
    if (is(node, name)) return true;
  }
  return false;
}

// The name of the paragraph's own style decides first, and the outline level only when that name
// is no title or heading. Outline levels count from 0, so 0 gives heading 1, while 9 and above
// give none. Levels deeper than 3 become 3: "heading 5" gives 3. "heading 0" gives no heading at
// all.
std::optional<int> headingLevel(const Paragraph& paragraph) {
  static const QRegularExpression heading("^heading\\s*(\\d)$",
                                          QRegularExpression::CaseInsensitiveOption);
  std::optional<int> level;
  const QString name = paragraph.style.empty() ? QString() : paragraph.style.front()->name;
  if (name.compare("title", Qt::CaseInsensitive) == 0) {
    level = 1;
  } else if (name.compare("subtitle", Qt::CaseInsensitive) == 0) {
    level = 2;
  } else if (const auto match = heading.match(name); match.hasMatch()) {
    level = match.captured(1).toInt();
  } else if (paragraph.outline && *paragraph.outline < 9) {
    level = *paragraph.outline + 1;
  }
  if (!level || *level < 1) return std::nullopt;
  return std::min(*level, 3);
}

// Gathers the body's blocks. Call walk first and finish last: finish closes the list or code block
// still open and moves the blocks out, so the walker is spent after it.
class BodyWalker {
 public:
  BodyWalker(const Styles& styles, const Numbering& numbering, const MonospaceRuns& mono,
             std::stop_token stop)
      : m_styles(styles), m_numbering(numbering), m_mono(mono), m_builder(std::move(stop)) {}

  void walk(const xml_node& container) {
    // Containers (sdt, customXml, ...) are entered through an explicit stack: nesting is the
    // file's to choose.
    std::vector<xml_node> pending = {container.first_child()};
    while (!pending.empty()) {
      const xml_node node = pending.back();
      pending.pop_back();
      if (!node) continue;
      // The next sibling goes on the stack before any children pushed below, so the children come
      // off first and document order is kept.
      pending.push_back(node.next_sibling());
      m_builder.budget().check_stop();
      if (is(node, "p")) {
        handle(readParagraph(node));
      } else if (is(node, "tbl")) {
        // A table ends the open list or code block, which must be stored before it to keep its
        // place.
        flush();
        std::vector<QStringList> rows;
        for (QStringList& row : table_rows(node, 0)) {
          const bool has_text =
              std::any_of(row.begin(), row.end(), [](const QString& c) { return !c.isEmpty(); });
          // Rows without any text are dropped, and a table left with no rows makes no block.
          if (has_text) rows.push_back(std::move(row));
        }
        if (!rows.empty()) m_blocks.push_back(m_builder.table(rows));
      } else if (is(node, "sdt")) {
        // The content is normally in sdtContent; without that element the sdt's own children are
        // read instead.
        const xml_node content = child(node, "sdtContent");
        pending.push_back((content ? content : node).first_child());
      } else if (is(node, "customXml") || is(node, "smartTag") || is(node, "ins")) {
        pending.push_back(node.first_child());
      }
    }
  }

  structure::BlockTree finish() {
    flush();
    return std::move(m_blocks);
  }

 private:
  // The paragraph's record; text boxes nested in text boxes are read kMaxNesting deep.
  Paragraph readParagraph(const xml_node& paragraph, int depth = 0) {
    Paragraph record;
    const RunCount runs = read_text(paragraph, depth, record);
    const xml_node properties = child(paragraph, "pPr");
    record.style = style_chain(properties);
    record.outline = to_int(child_val(properties, "outlineLvl"));
    // The paragraph's own outline level wins, then that of the nearest style that has one.
    for (const Style* style : record.style) {
      if (record.outline) break;
      record.outline = style->outline;
    }
    record.list = list_of(properties, record.style);
    // One monospace or code-named style anywhere in the chain is enough to make the paragraph
    // code.
    for (const Style* style : record.style) {
      if (style->mono || style->name.contains(code_style_name())) record.mono = true;
    }
    // Otherwise every run has to be monospace: two of three leave it ordinary text. The test for
    // more than zero keeps a paragraph without runs from passing as 0 == 0.
    if (runs.all > 0 && runs.all == runs.mono) record.mono = true;
    return record;
  }

  struct RunCount {
    int all = 0;
    int mono = 0;  // runs in a monospace font
  };

  // The paragraph's text, line breaks and tabs, and its text boxes, into the record; its runs
  // counted.
  RunCount read_text(const xml_node& paragraph, int depth, Paragraph& record) {
    // Walks all descendants without recursion, so deep nesting inside a paragraph costs no call
    // stack. The children of t are skipped because its text is taken whole, and those of
    // txbxContent because a box's text and runs belong to its own paragraphs, not to this one.
    RunCount runs;
    for (xml_node at = paragraph.first_child(); at;) {
      bool skip_children = true;
      if (at.type() != pugi::node_element || is_skipped(at) || is(at, "sym")) {
        // Nothing of it is text.
      } else if (is(at, "t")) {
        record.text += xml::text_of(at);
        // Tested while the paragraph is still growing, before any block has been made from it.
        m_builder.budget().check_room(1, record.text.size());
      } else if (is(at, "txbxContent")) {
        if (depth < kMaxNesting) read_boxes(at, depth, record);
      } else {
        skip_children = false;
        if (const QChar c = character_of(at); !c.isNull()) record.text += c;
        if (is(at, "r")) {
          ++runs.all;
          if (m_mono.contains(at.internal_object())) ++runs.mono;
        }
      }
      m_builder.budget().check_stop();
      at = xml::next_in_walk(at, paragraph, skip_children);
    }
    return runs;
  }

  // The character an element stands for in the text (a tab, a line break, a hyphen that does not
  // break), or none.
  static QChar character_of(const xml_node& at) {
    if (is(at, "tab")) return u'\t';
    if (is(at, "br") || is(at, "cr")) return u'\n';
    if (is(at, "noBreakHyphen")) return u'-';
    return {};
  }

  // Calls back into readParagraph one level deeper; the limit itself is tested in read_text, where
  // a box beyond it is passed over.
  void read_boxes(const xml_node& content, int depth, Paragraph& record) {
    for (xml_node p = content.first_child(); p; p = p.next_sibling()) {
      if (is(p, "p")) record.boxes.push_back(readParagraph(p, depth + 1));
    }
  }

  // The paragraph's style and the styles it is based on, nearest first.
  std::vector<const Style*> style_chain(const xml_node& properties) const {
    // An unknown style id simply ends the chain. Two styles based on each other repeat in turn
    // until the chain has ten entries. The pointers lead into the styles map, which must not
    // change while paragraphs are being read.
    std::vector<const Style*> chain;
    if (!properties) return chain;
    std::optional<QString> id = child_val(properties, "pStyle");
    while (id && chain.size() < kMaxStyleChain) {
      const auto found = m_styles.find(*id);
      if (found == m_styles.end()) break;
      chain.push_back(&found->second);
      id = found->second.basedOn;
    }
    return chain;
  }

  // The list the paragraph is an item of: its own numbering, else its styles'.
  static std::optional<ListRef> list_of(const xml_node& properties,
                                        const std::vector<const Style*>& styles) {
    std::optional<QString> num_id;
    int level = 0;
    // A numPr on the paragraph shuts out its styles' numbering, even when it names no numId.
    // Numbering that comes from a style is taken at level 0.
    if (const xml_node numbering = child(properties, "numPr")) {
      num_id = child_val(numbering, "numId");
      level = to_int(child_val(numbering, "ilvl")).value_or(0);
    } else {
      for (const Style* style : styles) {
        if (style->numId) {
          num_id = style->numId;
          break;
        }
      }
    }
    // In Word a numId of 0 switches numbering off, which is how a paragraph opts out of the list
    // its style would put it in.
    if (num_id && *num_id != "0") return ListRef{*num_id, level};
    return std::nullopt;
  }

  // Stores the open list or code block and clears it, so a further call with nothing open does
  // nothing. Anything that adds another kind of block calls this first.
  void flush() {
    if (m_list) {
      m_blocks.push_back(m_builder.list(m_list->ordered, m_list->items));
      m_list.reset();
    }
    if (m_code) {
      structure::Block code;
      code.type = BlockType::Code;
      for (const QString& line : *m_code) code.lines.push_back(m_builder.code(line));
      m_blocks.push_back(std::move(code));
      m_code.reset();
    }
  }

  void handle(const Paragraph& paragraph) {
    // Tabs become spaces in this copy only; code lines are split from the paragraph's own text and
    // keep their tabs.
    QString t = paragraph.text;
    t.replace('\t', ' ');
    const bool blank = text::trimmed(t).isEmpty();
    if (paragraph.mono && !blank) {
      if (m_list) flush();  // an open list never has an open code block beside it
      // Code paragraphs that follow one another share a block, and a line break inside one of them
      // starts a new line of it.
      if (!m_code) m_code.emplace();
      *m_code << paragraph.text.split('\n');
      return;
    }
    if (m_code) flush();
    // A blank paragraph makes no block but ends the open list or code block, so list items on
    // either side of it form two lists even with the same numId.
    if (blank) {
      flush();
      return;
    }
    // Tested before the list, so a numbered heading becomes a heading and not a list item.
    if (const auto level = headingLevel(paragraph)) {
      flush();
      m_blocks.push_back(m_builder.block(BlockType::Heading, {t}, level));
    } else if (paragraph.list) {
      // The item that opens a list decides whether the whole list is ordered; later items keep
      // their own level but do not change that. Items with numId "3", "3", "5" give two lists, the
      // first with two items.
      const bool ordered = m_numbering.ordered(paragraph.list->numId, paragraph.list->level);
      if (!m_list || m_list->numId != paragraph.list->numId) {
        flush();
        m_list = OpenList{paragraph.list->numId, ordered, {}};
      }
      m_list->items.push_back({t, paragraph.list->level});
    } else {
      flush();
      const bool caption = !paragraph.style.empty() &&
                           paragraph.style.front()->name.contains("caption", Qt::CaseInsensitive);
      m_blocks.push_back(
          m_builder.block(caption ? BlockType::Caption : BlockType::Paragraph, t.split('\n')));
    }
    for (const Paragraph& box : paragraph.boxes) handle(box);
  }

  // Gives each row as one string per grid column. A cell spanning three columns becomes its text
  // and two empty strings, so the cells after it stay under their own columns.
  std::vector<QStringList> table_rows(const xml_node& table, int depth) {
    std::vector<QStringList> rows;
    std::int64_t cell_count = 0;
    for (xml_node row = table.first_child(); row; row = row.next_sibling()) {
      if (!is(row, "tr")) continue;
      QStringList cells;
      for (xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
        if (!is(cell, "tc")) continue;
        const xml_node properties = child(cell, "tcPr");
        const xml_node span_holder = properties ? properties : cell;
        // A missing or unreadable span counts as 1, as do 0 and negative ones, and 100 is cut to
        // 63.
        const int span =
            std::clamp(to_int(child_val(span_holder, "gridSpan")).value_or(1), 1, kMaxColumnSpan);
        const xml_node merge = child(properties, "vMerge");
        // A vMerge without "restart" continues the cell above, so it holds an empty place in its
        // column and its content is not read.
        if (merge && attribute(merge, "val").value_or(QString()) != "restart") {
          cells << QString();
        } else {
          cells << cell_text(cell, depth);
        }
        for (int i = 1; i < span; ++i) cells << QString();
        // Checked after each cell, counting the finished rows and the row in progress, so one very
        // long row is tested before it is complete.
        m_builder.budget().check_room(cell_count + cells.size(), 0);
      }
      cell_count += cells.size();
      rows.push_back(std::move(cells));
    }
    return rows;
  }

  // Flattens a cell to a single string. A nested table is joined row by row with spaces, so one
  // with rows a, b and c, d reads "a b c d"; tables nested beyond kMaxNesting are left out.
  QString cell_text(const xml_node& cell, int depth) {
    QStringList parts;
    for (xml_node c = cell.first_child(); c; c = c.next_sibling()) {
      if (is(c, "p")) {
        parts << readParagraph(c).text;
      } else if (is(c, "tbl") && depth < kMaxNesting) {
        QStringList nested;
        for (const QStringList& row : table_rows(c, depth + 1)) nested << row.join(' ');
        parts << nested.join(' ');
      }
    }
    return structure::normaliseText(parts.join(' '));
  }

  // The list being gathered. Its numId is compared with the next item's to tell whether that item
  // continues it.
  struct OpenList {
    QString numId;
    bool ordered = false;
    std::vector<ListItem> items;
  };

  const Styles& m_styles;
  const Numbering& m_numbering;
  const MonospaceRuns& m_mono;
  BlockBuilder m_builder;
  structure::BlockTree m_blocks;
  std::optional<OpenList> m_list;
  std::optional<QStringList> m_code;
};

}  // namespace

DocumentPages readDocx(const QByteArray& bytes, std::stop_token stop) {
  auto parts = unzipParts(bytes, [](const QString& name) {
    return name == "word/document.xml" || name == "word/styles.xml" || name == "word/numbering.xml";
  });
  const auto body_part = parts.find("word/document.xml");
  if (body_part == parts.end()) {
    throw DocumentError("damaged", "This Word file has no document body.");
  }
  // Styles and numbering are read into records first, so their parsed parts are gone before the
  // body is parsed.
  Styles styles;
  // A file without a styles part is still read, with an empty map, and the numbering part below is
  // just as optional. Only a missing body is an error.
  if (auto found = parts.find("word/styles.xml"); found != parts.end()) {
    xml::Part part;
    xml::parseXml(part, std::move(found->second), "styles");
    styles = readStyles(part);
  }
  Numbering numbering;
  if (auto found = parts.find("word/numbering.xml"); found != parts.end()) {
    xml::Part part;
    xml::parseXml(part, std::move(found->second), "numbering");
    numbering = readNumbering(part);
  }
  // Must stay alive until the walk is done, because body and the monospace runs point into its
  // nodes.
  xml::Part document;
  xml::parseXml(document, std::move(body_part->second), "the document body");
  const xml_node body = first_descendant(document.root, "body");
  if (!body) throw DocumentError("damaged", "This Word file has no document body.");

  const ReadingBudget budget(stop);
  const MonospaceRuns mono = monospace_runs(body, budget);
  // The stop token is moved away only here, after the budget for the font walk has been made from
  // it.
  BodyWalker walker(styles, numbering, mono, std::move(stop));
  walker.walk(body);
  return whole_document(blocks_segment(walker.finish()));
}

}  // namespace vantu::documents
