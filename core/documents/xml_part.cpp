#include "core/documents/xml_part.h"

#include <atomic>
#include <cstdlib>

#include "core/documents/document_error.h"
#include "core/documents/reading_budget.h"

namespace vantu::documents::xml {
namespace {

// Every allocation of the parser goes through these two, which count what is in use across the
// process. A refused allocation makes the parse fail with status_out_of_memory: the parser is
// made to survive that.
std::atomic<std::int64_t> g_in_use = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);  // holds the allocation's size

void* allocate(std::size_t size) {
  const auto total = std::int64_t(size + kHeader);
  if (g_in_use.fetch_add(total) + total > kMaxXmlMemory) {
    g_in_use.fetch_sub(total);
    return nullptr;
  }
  auto* block = static_cast<std::byte*>(std::malloc(std::size_t(total)));
  if (block == nullptr) {
    g_in_use.fetch_sub(total);
    return nullptr;
  }
  *reinterpret_cast<std::int64_t*>(block) = total;
  return block + kHeader;
}

void deallocate(void* piece) {
  if (piece == nullptr) return;
  std::byte* block = static_cast<std::byte*>(piece) - kHeader;
  g_in_use.fetch_sub(*reinterpret_cast<std::int64_t*>(block));
  std::free(block);
}

// Installed before main, ahead of any parse, so that every block is freed by the function that
// allocated it.
[[maybe_unused]] const bool g_counted = [] {
  pugi::set_memory_management_functions(allocate, deallocate);
  return true;
}();

}  // namespace

void parseXml(Part& part, QByteArray text, const QString& description) {
  part.text = std::move(text);
  // Whitespace-only text is kept where it is an element's only content: a w:t holding a space.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  const auto result = part.document.load_buffer_inplace(
      part.text.data(), std::size_t(part.text.size()), options, pugi::encoding_utf8);
  if (result.status == pugi::status_out_of_memory) throw too_much_to_read_error();
  part.root = part.document.document_element();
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

void walk(const pugi::xml_node& top, const std::function<void(const pugi::xml_node&)>& enter,
          const std::function<void(const pugi::xml_node&)>& leave) {
  pugi::xml_node at = top.first_child();
  while (at) {
    enter(at);
    if (at.first_child()) {
      at = at.first_child();
      continue;
    }
    // Leave the node and every ancestor whose last child it closes, up to the next sibling.
    while (at) {
      leave(at);
      if (at.next_sibling()) {
        at = at.next_sibling();
        break;
      }
      at = at.parent();
      if (at == top) at = pugi::xml_node();
    }
  }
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
