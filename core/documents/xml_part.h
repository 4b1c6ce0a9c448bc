// Reading the XML parts of Office files: elements and attributes matched by local name whatever
// their prefix, and every walk done without recursion, so a deeply nested part costs no stack.
// Entities other than the five predefined ones are never expanded and nothing is fetched.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

namespace vantu::documents::xml {

// A parsed part; keeps its own copy of the text.
struct Part {
  pugi::xml_document document;
  pugi::xml_node root;
};

// Parses the part. Throws DocumentError "damaged" with "This file looks damaged: {description}
// is not readable XML." when it is not XML or has no root element.
void parseXml(Part& part, const QByteArray& text, const QString& description);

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

}  // namespace vantu::documents::xml
