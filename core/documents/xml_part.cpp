/*
 * Parses one XML part into a pugixml tree and answers lookups on it by local name. The nodes
 * handed out are handles into the Part's document, so they hold only while that Part lives and is
 * not parsed into again. A lookup that finds nothing gives an empty node or nullopt, and only
 * parseXml throws.
 */
#include "core/documents/xml_part.h"

#include "core/documents/document_error.h"

namespace vantu::documents::xml {

void parseXml(Part& part, const QByteArray& text, const QString& description) {
  // Whitespace-only text is kept where it is an element's only content: a w:t holding a space.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  const auto result = part.document.load_buffer(text.constData(), std::size_t(text.size()), options,
                                                pugi::encoding_utf8);
  part.root = part.document.document_element();
  // A parse that breaks off can leave the tree built so far with a root, so the result is tested
  // as well.
  if (!result || !part.root) {
    throw DocumentError(
        "damaged", QString("This file looks damaged: %1 is not readable XML.").arg(description));
  }
}

std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && local_name(node) == name;
}

pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (is(c, name)) return c;
  }
  return {};
}

pugi::xml_node next_in_walk(const pugi::xml_node& node, const pugi::xml_node& top,
                            bool skip_children) {
  if (!skip_children && node.first_child()) return node.first_child();
  // Climbs past finished parents until one has a next sibling. Stopping at `top` keeps the walk
  // from running on into the siblings of `top`.
  for (pugi::xml_node at = node; at && at != top; at = at.parent()) {
    if (at.next_sibling()) return at.next_sibling();
  }
  return {};
}

pugi::xml_node first_descendant(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node at = node.first_child(); at; at = next_in_walk(at, node)) {
    if (is(at, name)) return at;
  }
  return {};
}

std::optional<QString> attribute(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    std::string_view qualified = a.name();
    const auto colon = qualified.rfind(':');
    const std::string_view local =
        colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    // The first match in written order wins: asked for "id", a node with both r:id and id gives
    // whichever comes first.
    if (local == name) return QString::fromUtf8(a.value());
  }
  return std::nullopt;
}

std::optional<QString> child_val(const pugi::xml_node& node, std::string_view name) {
  const pugi::xml_node c = child(node, name);
  // A missing child and a child without val both give nullopt.
  if (!c) return std::nullopt;
  return attribute(c, "val");
}

QString text_of(const pugi::xml_node& node) {
  QString text;
  for (pugi::xml_node at = node.first_child(); at; at = next_in_walk(at, node)) {
    // Pieces are joined with no separator: <a>x<b>y</b></a> gives "xy".
    if (at.type() == pugi::node_pcdata || at.type() == pugi::node_cdata) {
      text += QString::fromUtf8(at.value());
    }
  }
  return text;
}

}  // namespace vantu::documents::xml
