/*
 * Turns the bytes of a PowerPoint file into one page of blocks for each distinct slide, in the
 * order the presentation lists them. readPptx takes the slide ids from the presentation part and
 * follows them through its relationships to the slide parts. Each slide's shapes are then
 * collected into a flat list, put in reading order and turned into blocks, and the text of its
 * notes comes last. A single BlockBuilder serves the whole file, so its reading budget, which also
 * carries the stop token, runs on from slide to slide.
 */
#include "core/documents/pptx_reader.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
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
using xml::first_descendant;
using xml::is;

// Compared with the URI a prefix stands for, since a file may bind any prefix to it.
constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Shapes at heights closer than this (slide units, 914400 to the inch) are read left to right.
constexpr double kSameRowDistance = 200000;
// Groups of shapes inside groups are entered this deep; a hostile file nests them without end.
constexpr int kMaxGroupDepth = 32;

// The target is already resolved to the part's full name in the archive, such as
// "ppt/slides/slide1.xml", and can be looked up among the unzipped parts as it is.
struct Relationship {
  QString id;
  QString target;
  QString type;
};
// In the part's order; the first of an id counts.
using Relationships = std::vector<Relationship>;

// "inherit" means that the paragraph itself says nothing of a bullet; add_shape_blocks then
// decides by the kind of shape. The level is the depth of a list item, 0 the outermost.
struct ShapeParagraph {
  QString text;
  int level = 0;
  QString bullet;  // "none", "number", "bullet" or "inherit"
};

// A table fills only the rows and the other kinds only the paragraphs. The order is the shape's
// position when collected and settles ties between shapes.
struct Shape {
  QString kind;  // "title", "subtitle", "body", "text" or "table"
  // Not a number stands for a place the slide does not give. Zero would not do, as it is a real
  // place at the slide's edge.
  double x = std::numeric_limits<double>::quiet_NaN();
  double y = std::numeric_limits<double>::quiet_NaN();
  int order = 0;
  std::vector<ShapeParagraph> paras;
  std::vector<QStringList> rows;
};

// The base is the folder of the part that the relationships belong to, not of the .rels file
// itself. Without a part there are no relationships, which is no error.
Relationships readRelationships(const xml::Part* part, const QString& base) {
  Relationships relationships;
  if (part == nullptr) return relationships;
  for (xml_node node = part->root.first_child(); node; node = node.next_sibling()) {
    if (!is(node, "Relationship")) continue;
    const auto id = attribute(node, "Id");
    const auto target = attribute(node, "Target");
    // An external target is an address outside the archive, so resolving it as a part's name would
    // make no sense.
    if (!id || !target || attribute(node, "TargetMode") == "External") continue;
    relationships.push_back(
        {*id, resolvePartPath(base, *target), attribute(node, "Type").value_or("")});
  }
  return relationships;
}

// The text of a paragraph: runs' text, line feeds for breaks, properties skipped.
QString paragraph_text(const xml_node& paragraph) {
  QString text;
  for (xml_node at = paragraph.first_child(); at;) {
    // Only elements are entered; text is taken through the "t" elements, so the whitespace between
    // tags does not get in.
    bool skip_children = at.type() != pugi::node_element;
    if (is(at, "t")) {
      text += xml::text_of(at);
      // text_of has already taken what lies beneath.
      skip_children = true;
    } else if (is(at, "br")) {
      text += '\n';
    } else if (is(at, "pPr") || is(at, "rPr") || is(at, "endParaRPr")) {
      skip_children = true;
    }
    at = xml::next_in_walk(at, paragraph, skip_children);
  }
  return text;
}

// Empty paragraphs are kept, and the callers drop them where they matter. A shape without a text
// body gives an empty list.
std::vector<ShapeParagraph> shapeParagraphs(const xml_node& body) {
  std::vector<ShapeParagraph> paragraphs;
  for (xml_node p = body.first_child(); p; p = p.next_sibling()) {
    if (!is(p, "p")) continue;
    ShapeParagraph paragraph;
    const xml_node properties = child(p, "pPr");
    // The first match counts, so buNone wins over the other two should a paragraph have several.
    paragraph.bullet = child(properties, "buNone")      ? "none"
                       : child(properties, "buAutoNum") ? "number"
                       : child(properties, "buChar")    ? "bullet"
                                                        : "inherit";
    // A missing level, or one that is no number, becomes 0.
    paragraph.level = attribute(properties, "lvl").value_or("0").toInt();
    paragraph.text = paragraph_text(p);
    paragraphs.push_back(std::move(paragraph));
  }
  return paragraphs;
}

// Reads the first "off" found beneath the shape: x="914400" gives 914400, one inch. A missing
// element, a missing attribute or a text that is no number gives NaN, because `ok` stays or
// becomes false.
double offset_value(const xml_node& shape, std::string_view axis) {
  const auto value = attribute(first_descendant(shape, "off"), axis);
  bool ok = false;
  const double number = value ? value->toDouble(&ok) : 0;
  return ok ? number : std::numeric_limits<double>::quiet_NaN();
}

QString table_cell_text(const xml_node& cell) {
  // A cell covered by a merged neighbour is still there in the file. It gives an empty text and is
  // not left out, so the cells after it stay in their columns.
  if (attribute(cell, "hMerge") == "1" || attribute(cell, "vMerge") == "1") return {};
  QStringList texts;
  for (const auto& paragraph : shapeParagraphs(child(cell, "txBody"))) texts << paragraph.text;
  return structure::normaliseText(texts.join(' '));
}

// What a text shape is, by its placeholder; nothing for a slide number, date or footer, which
// are left out.
std::optional<QString> text_shape_kind(const xml_node& node) {
  const xml_node properties = child(node, "nvSpPr");
  // The search stays within the shape's own properties when it has them, and takes in the whole
  // node only when they are missing.
  const xml_node placeholder = first_descendant(properties ? properties : node, "ph");
  if (!placeholder) return QStringLiteral("text");
  // A placeholder without a type is treated as body text, so its paragraphs become list items
  // unless they say otherwise.
  const QString type = attribute(placeholder, "type").value_or("body");
  if (type == "sldNum" || type == "dt" || type == "ftr") return std::nullopt;
  if (type == "title" || type == "ctrTitle") return QStringLiteral("title");
  if (type == "subTitle") return QStringLiteral("subtitle");
  if (type == "body" || type == "obj") return QStringLiteral("body");
  return QStringLiteral("text");
}

// The text of each cell of each row of a table.
std::vector<QStringList> table_rows(const xml_node& table) {
  // Only direct children count as rows and cells, so nothing nested in a cell can add to them.
  std::vector<QStringList> rows;
  for (xml_node row = table.first_child(); row; row = row.next_sibling()) {
    if (!is(row, "tr")) continue;
    QStringList cells;
    for (xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
      if (is(cell, "tc")) cells << table_cell_text(cell);
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The shape a slide's node holds, without its place: nothing for a node that holds none.
std::optional<Shape> shape_of(const xml_node& node) {
  Shape shape;
  if (is(node, "sp")) {
    const std::optional<QString> kind = text_shape_kind(node);
    if (!kind) return std::nullopt;
    shape.kind = *kind;
    shape.paras = shapeParagraphs(child(node, "txBody"));
    return shape;
  }
  if (!is(node, "graphicFrame")) return std::nullopt;
  // A graphic frame may hold something other than a table, such as a chart; it then gives no
  // shape.
  const xml_node table = first_descendant(node, "tbl");
  if (!table) return std::nullopt;
  shape.kind = "table";
  shape.rows = table_rows(table);
  return shape;
}

// Shapes inside groups join the same flat list, in document order. A group is never a shape of its
// own, and one met at the depth limit is passed over with all it holds.
void slideShapes(const xml_node& container, std::vector<Shape>& shapes, int depth = 0) {
  for (xml_node node = container.first_child(); node; node = node.next_sibling()) {
    if (is(node, "grpSp")) {
      if (depth < kMaxGroupDepth) slideShapes(node, shapes, depth + 1);
      continue;
    }
    std::optional<Shape> found = shape_of(node);
    if (!found) continue;
    Shape& shape = *found;
    shape.x = offset_value(node, "x");
    shape.y = offset_value(node, "y");
    // Must be read before the shape is added, while the size is still the shape's own index.
    shape.order = int(shapes.size());
    shapes.push_back(std::move(shape));
  }
}

void orderShapes(std::vector<Shape>& shapes) {
  std::stable_sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
    const bool a_title = a.kind == "title";
    const bool b_title = b.kind == "title";
    // The title comes first wherever it stands on the slide, so that the heading precedes the text
    // under it.
    if (a_title != b_title) return a_title;
    if (!std::isnan(a.y) && !std::isnan(b.y) && std::abs(a.y - b.y) > kSameRowDistance) {
      return a.y < b.y;
    }
    if (!std::isnan(a.x) && !std::isnan(b.x) && a.x != b.x) return a.x < b.x;
    return a.order < b.order;
  });
}

// The list being gathered from successive paragraphs; it becomes a block only when something ends
// it.
struct OpenList {
  bool ordered = false;
  std::vector<ListItem> items;
};

// Appends the shape's blocks to those of the slide: a table, a heading, or a run of paragraphs and
// lists. A shape with no text adds nothing.
void add_shape_blocks(const Shape& shape, bool first_slide, BlockBuilder& builder,
                      structure::BlockTree& blocks) {
  if (shape.kind == "table") {
    std::vector<QStringList> rows;
    for (const QStringList& row : shape.rows) {
      // Rows in which no cell has text are dropped, and a table left with no rows gives no block.
      if (std::any_of(row.begin(), row.end(), [](const QString& c) { return !c.isEmpty(); })) {
        rows.push_back(row);
      }
    }
    if (!rows.empty()) blocks.push_back(builder.table(rows));
    return;
  }
  // Blank paragraphs go before the lists are formed, so an empty line between two items does not
  // split their list.
  std::vector<ShapeParagraph> paragraphs;
  for (const auto& paragraph : shape.paras) {
    if (!text::trimmed(paragraph.text).isEmpty()) paragraphs.push_back(paragraph);
  }
  if (paragraphs.empty()) return;
  if (shape.kind == "title") {
    QStringList texts;
    for (const auto& paragraph : paragraphs) texts << paragraph.text;
    // The paragraphs of a title make one heading. It has level 1 on the first slide, which gives
    // the document its title, and level 2 on the others.
    blocks.push_back(builder.block(BlockType::Heading, {texts.join(' ')}, first_slide ? 1 : 2));
    return;
  }
  OpenList list;  // none is open while it has no items
  // Has to run before any other block is added, or the list would come after text that follows it.
  // Clearing the items is what marks the list as closed.
  const auto close_list = [&] {
    if (list.items.empty()) return;
    blocks.push_back(builder.list(list.ordered, list.items));
    list.items.clear();
  };
  for (const auto& paragraph : paragraphs) {
    // A paragraph with a bullet or number of its own is an item in any shape. One that inherits is
    // an item only in a body placeholder: the same paragraph in a text box or subtitle becomes a
    // plain paragraph, as does one marked "none" in a body.
    const bool item = paragraph.bullet == "bullet" || paragraph.bullet == "number" ||
                      (paragraph.bullet == "inherit" && shape.kind == "body");
    if (!item) {
      close_list();
      blocks.push_back(builder.block(BlockType::Paragraph, paragraph.text.split('\n')));
      continue;
    }
    const bool ordered = paragraph.bullet == "number";
    // A list is either numbered or not, so a change ends it: two bullets followed by two numbers
    // give two lists. Before the first item this does nothing, since no list is open.
    if (list.ordered != ordered) close_list();
    list.ordered = ordered;
    list.items.push_back({paragraph.text, paragraph.level});
  }
  // A list that runs to the shape's last paragraph has nothing after it to end it.
  close_list();
}

// The body placeholder's text of the notes: the first sp whose first ph has the type "body".
// One walk finds every sp's first ph, however deep shapes nest in shapes.
QString notes_text(const xml::Part& notes, const ReadingBudget& budget) {
  std::vector<xml_node> shapes;              // every sp, in document order
  std::vector<std::size_t> open;             // those still waiting for their first ph
  std::map<std::size_t, xml_node> first_ph;  // by position in `shapes`
  xml::walk(
      notes.root,
      [&](const xml_node& node) {
        budget.check_stop();
        if (is(node, "ph")) {
          // This is the first ph for every sp still open, the outer ones too: with one sp inside
          // another and a ph in the inner, both get it. Clearing the list keeps a later ph from
          // replacing it.
          for (const std::size_t shape : open) first_ph[shape] = node;
          open.clear();
        } else if (is(node, "sp")) {
          open.push_back(shapes.size());
          shapes.push_back(node);
        }
      },
      [&](const xml_node& node) {
        // An sp that ends without a ph must leave the list, or it would be given one from a later
        // shape. An sp that has its ph is no longer in the list, so the comparison fails and
        // nothing is removed.
        if (!open.empty() && shapes[open.back()] == node) open.pop_back();
      });
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const auto ph = first_ph.find(i);
    if (ph == first_ph.end() || attribute(ph->second, "type") != "body") continue;
    QStringList texts;
    for (const auto& paragraph : shapeParagraphs(child(shapes[i], "txBody"))) {
      if (QString text = text::trimmed(paragraph.text); !text.isEmpty()) texts << text;
    }
    // The first body placeholder decides, even if its text turns out empty.
    return texts.join(' ');
  }
  return {};
}

// The relationship ids of the presentation's slides, in document order: each sldId's id
// attribute in the relationships namespace, or its attribute written r:id. The namespaces in
// scope are kept while walking, so a deep nesting costs no search up its ancestors.
QStringList slide_ids(const xml::Part& presentation, const ReadingBudget& budget) {
  QStringList ids;
  std::map<std::string, std::vector<std::string_view>> scopes;  // prefix -> URIs, innermost last
  // The elements that declared prefixes, with the prefixes of each, so that leaving an element
  // takes back exactly what entering it added.
  std::vector<std::pair<xml_node, std::vector<std::string>>> declared;
  xml::walk(
      presentation.root,
      [&](const xml_node& node) {
        budget.check_stop();
        std::vector<std::string> prefixes;
        // A separate pass ahead of the ids, because a namespace declared on an element holds for
        // its own attributes too, even those written before the declaration.
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
          const std::string_view name = a.name();
          if (!name.starts_with("xmlns:")) continue;
          prefixes.emplace_back(name.substr(6));
          scopes[prefixes.back()].push_back(a.value());
        }
        if (!prefixes.empty()) declared.emplace_back(node, std::move(prefixes));
        if (!is(node, "sldId")) return;
        std::optional<QString> id;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
          const std::string_view name = a.name();
          const auto colon = name.find(':');
          // An sldId also has a plain "id", a number that names no relationship; without a colon
          // it is passed over here. For "r:id" the prefix looked up is "r".
          if (colon == std::string_view::npos || name.substr(colon + 1) != "id") continue;
          const auto scope = scopes.find(std::string(name.substr(0, colon)));
          // A prefix whose declarations have all gone out of scope keeps an empty list in the map,
          // and back() may not be called on that.
          if (scope == scopes.end() || scope->second.empty()) continue;
          if (scope->second.back() == kRelationshipsNamespace) id = a.value();
        }
        if (!id) {
          if (const pugi::xml_attribute r_id = node.attribute("r:id")) id = r_id.value();
        }
        if (id) ids << *id;
      },
      [&](const xml_node& node) {
        // Elements close in the reverse order of opening, so only the last declaring element can
        // be the one that ends here.
        if (declared.empty() || declared.back().first != node) return;
        for (const std::string& prefix : declared.back().second) scopes[prefix].pop_back();
        declared.pop_back();
      });
  return ids;
}

// Points into the map, so the result is good only as long as the map is; null when there is no
// such part.
const QByteArray* find_part(const std::map<QString, QByteArray>& parts, const QString& name) {
  const auto found = parts.find(name);
  return found == parts.end() ? nullptr : &found->second;
}

}  // namespace

// Gives a part's name counted from the archive's root. With the base "ppt/slides" the target
// "../notesSlides/notesSlide1.xml" drops "slides" and becomes "ppt/notesSlides/notesSlide1.xml". A
// target that starts with a slash ignores the base and only loses the slash. A ".." beyond the
// root has no effect.
QString resolvePartPath(const QString& base, const QString& target) {
  if (target.startsWith('/')) return target.mid(1);
  QStringList segments = base.split('/', Qt::SkipEmptyParts);
  for (const QString& segment : target.split('/')) {
    if (segment == "..") {
      if (!segments.isEmpty()) segments.removeLast();
    } else if (segment != ".") {
      segments << segment;
    }
  }
  return segments.join('/');
}

DocumentPages readPptx(const QByteArray& bytes, std::stop_token stop) {
  // Matches slides, notes and the relationships of both, directly in their folders:
  // "ppt/slides/slide1.xml" and "ppt/slides/_rels/slide1.xml.rels", but nothing in other
  // subfolders. Media, layouts and masters are not asked for.
  static const QRegularExpression slide_parts(
      "^ppt\\/(slides|notesSlides)\\/(_rels\\/)?[^/]+\\.xml(\\.rels)?$");
  const auto parts = unzipParts(bytes, [](const QString& name) {
    return name == "ppt/presentation.xml" || name == "ppt/_rels/presentation.xml.rels" ||
           slide_parts.match(name).hasMatch();
  });
  const QByteArray* presentation_bytes = find_part(parts, "ppt/presentation.xml");
  if (!presentation_bytes) {
    throw DocumentError("damaged", "This PowerPoint file has no presentation part.");
  }
  // The stop token is moved into the builder here, so from now on a stop can be noticed only
  // through its budget.
  BlockBuilder builder(std::move(stop));
  xml::Part presentation;
  xml::parseXml(presentation, *presentation_bytes, "the presentation");
  // A missing relationships part is not an error in itself, but then no id leads to a slide and
  // the reading ends with "no_text" below.
  std::optional<xml::Part> relationships_part;
  if (const auto* rels = find_part(parts, "ppt/_rels/presentation.xml.rels")) {
    xml::parseXml(relationships_part.emplace(), *rels, "relationships");
  }
  const Relationships relationships =
      readRelationships(relationships_part ? &*relationships_part : nullptr, "ppt");
  std::map<QString, QString> targets;  // id -> target, the first of an id
  for (const auto& relationship : relationships)
    targets.emplace(relationship.id, relationship.target);

  // A slide part listed again is a repeat of the same slide: it is read once, where it first
  // comes.
  QStringList slides;
  QSet<QString> listed;
  for (const QString& id : slide_ids(presentation, builder.budget())) {
    const auto target = targets.find(id);
    // An id without a relationship, or one whose part is not among those unzipped, is passed over.
    // Slides are numbered after this: if the second of three is missing, the third becomes "Slide
    // 2".
    if (target == targets.end() || !parts.count(target->second)) continue;
    if (!listed.contains(target->second)) slides << target->second;
    listed.insert(target->second);
  }
  if (slides.isEmpty()) throw DocumentError("no_text", kNoSlidesMessage);

  DocumentPages pages;
  for (qsizetype n = 1; n <= slides.size(); ++n) {
    const QString& path = slides[n - 1];
    // Charged for the slide itself, so slides without any text count towards the limits too.
    builder.budget().add_line(0);  // the page
    xml::Part slide;
    xml::parseXml(slide, parts.at(path), QString("slide %1").arg(n));
    std::vector<Shape> shapes;
    slideShapes(first_descendant(slide.root, "spTree"), shapes);
    orderShapes(shapes);
    structure::BlockTree blocks;
    for (const Shape& shape : shapes) add_shape_blocks(shape, n == 1, builder, blocks);

    const qsizetype slash = path.lastIndexOf('/');
    const QString folder = path.left(slash);
    // For "ppt/slides/slide1.xml" this is "ppt/slides/_rels/slide1.xml.rels".
    const QString rels_path = folder + "/_rels/" + path.mid(slash + 1) + ".rels";
    std::optional<xml::Part> slide_rels;
    if (const auto* rels = find_part(parts, rels_path)) {
      xml::parseXml(slide_rels.emplace(), *rels, "relationships");
    }
    for (const auto& relationship :
         readRelationships(slide_rels ? &*slide_rels : nullptr, folder)) {
      // Only the end of the type is compared, as the URI before it differs between the
      // transitional and strict forms of the format.
      if (!relationship.type.endsWith("/notesSlide")) continue;
      if (const auto* notes_bytes = find_part(parts, relationship.target)) {
        xml::Part notes;
        xml::parseXml(notes, *notes_bytes, QString("notes for slide %1").arg(n));
        if (const QString text = notes_text(notes, builder.budget()); !text.isEmpty()) {
          blocks.push_back(builder.block(BlockType::Caption, {text}));
        }
      }
      // Only the first notes relationship is followed, whether or not its part was found or had
      // text.
      break;
    }
    // A slide that gave no blocks still becomes a page, which keeps the page numbers in step with
    // the slides.
    DocumentPage page{QString("Slide %1").arg(n), {}};
    page.segments.push_back(blocks_segment(std::move(blocks)));
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace vantu::documents
