// Reading the XML parts of Office files: elements and attributes matched by local name whatever
// their prefix, and every walk done without recursion, so a deeply nested part costs no stack.
// Entities other than the five predefined ones are never expanded and nothing is fetched.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

namespace vantu::documents::xml {

// The memory that the parsed parts of the process hold at most at once, beyond their texts.
// A node costs the parser some 64 bytes however short its markup, so 100 MB of "<a/>" would
// take 1.6 GB; past this the parse fails as a document too large to read.
inline constexpr std::int64_t kMaxXmlMemory = 384 << 20;

// A parsed part. The text is parsed in place: the document's strings point into it.
struct Part {
  QByteArray text;
  pugi::xml_document document;
  pugi::xml_node root;
};

// Parses the part from `text` (moved in: a text still shared with its caller is copied first).
// Throws DocumentError "damaged" with "This file looks damaged: {description} is not readable
// XML." when it is not XML or has no root element, and too_much_to_read_error when the parts
// would take more than kMaxXmlMemory.
void parseXml(Part& part, QByteArray text, const QString& description);

// The element's name without its prefix.
std::string_view local_name(const pugi::xml_node& node);

bool is(const pugi::xml_node& node, std::string_view name);

// The first element child with that local name (an empty node when none).
pugi::xml_node child(const pugi::xml_node& node, std::string_view name);

// The first element descendant with that local name, depth first in document order.
pugi::xml_node first_descendant(const pugi::xml_node& node, std::string_view name);

// An attribute by local name, by qualified name, or by a qualified name ending in ":name".
std::optional<QString> attribute(const pugi::xml_node& node, std::string_view name);

// The val attribute of the named child, or of nothing.
std::optional<QString> child_val(const pugi::xml_node& node, std::string_view name);

// The element following `node` in document order within `top`, entering children first unless
// `skip_children`; an empty node after the last one.
pugi::xml_node next_in_walk(const pugi::xml_node& node, const pugi::xml_node& top,
                            bool skip_children = false);

QString text_of(const pugi::xml_node& node);

// Every node below `top` in document order: `enter` before its children, `leave` after them.
// For what looks at a node's ancestors or descendants: keeping that state across one walk costs
// the same at any nesting, where a look from each node at its own ancestors or descendants grows
// with the square of the nesting.
void walk(const pugi::xml_node& top, const std::function<void(const pugi::xml_node&)>& enter,
          const std::function<void(const pugi::xml_node&)>& leave);

}  // namespace vantu::documents::xml
