/*
 * Parses, serializes and edits XML parts with pugixml, matching elements by local name and
 * attributes by namespace uri. parse is the way in and serialize the way out; the other helpers
 * search and add nodes between them, with added elements taking their parent's prefix.
 */
#include "xml_part.h"

#include <memory>
#include <sstream>

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace office::xml {

com::Result<std::shared_ptr<pugi::xml_document>> parse(const std::string& bytes, std::string_view part_name) {
  using R = com::Result<std::shared_ptr<pugi::xml_document>>;
  auto doc = std::make_shared<pugi::xml_document>();
  // parse_doctype makes a DOCTYPE appear as a node so the loop below can refuse it;
  // parse_ws_pcdata keeps whitespace-only text and parse_declaration keeps the declaration, so
  // that serializing reproduces them.
  constexpr unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_declaration | pugi::parse_ws_pcdata;
  pugi::xml_parse_result parsed = doc->load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
  if (!parsed)
    return R::fail(com::report_error(com::E_FAIL,
                                     fmt::format("part \"{}\" is not well-formed XML at byte {}: {}", part_name,
                                                 parsed.offset, parsed.description()),
                                     "office"));
  for (pugi::xml_node node : doc->children())
    if (node.type() == pugi::node_doctype)
      return R::fail(com::report_error(
          com::E_FAIL, fmt::format("part \"{}\" has a DOCTYPE, which no package part may have", part_name), "office"));
  // A document with only comments or a declaration has no root element and is refused.
  if (!doc->document_element())
    return R::fail(com::report_error(com::E_FAIL, fmt::format("part \"{}\" has no root element", part_name), "office"));
  return doc;
}

std::string serialize(const pugi::xml_document& doc) {
  std::ostringstream out;
  // format_raw adds no indentation or line breaks, and format_no_declaration stops pugixml from
  // adding a declaration of its own, so only a parsed one is written.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return std::move(out).str();
}

std::string_view local_name(pugi::xml_node node) {
  std::string_view name = node.name();
  std::size_t colon = name.find(':');
  // Splits at the first colon: "x:sheet" gives "sheet", "sheet" stays as is.
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node parent, std::string_view local) {
  for (pugi::xml_node node : parent.children())
    if (node.type() == pugi::node_element && local_name(node) == local) return node;
  return {};
}

std::string prefix(pugi::xml_node node) {
  std::string_view name = node.name();
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

pugi::xml_node append(pugi::xml_node parent, std::string_view local) {
  return parent.append_child((prefix(parent) + std::string(local)).c_str());
}

pugi::xml_node insert_before(pugi::xml_node parent, std::string_view local, pugi::xml_node next) {
  // A null next appends at the end.
  if (!next) return append(parent, local);
  return parent.insert_child_before((prefix(parent) + std::string(local)).c_str(), next);
}

std::optional<std::string> prefix_for(pugi::xml_node node, std::string_view uri) {
  // The nearest declaration counts: the node's own, else its ancestors'.
  for (pugi::xml_node scope = node; scope; scope = scope.parent())
    for (pugi::xml_attribute a : scope.attributes()) {
      std::string_view name = a.name();
      // Only prefixed declarations are matched, so a uri declared as the default namespace gives
      // nullopt.
      if (name.starts_with("xmlns:") && a.value() == uri) return std::string(name.substr(6));
    }
  return std::nullopt;
}

pugi::xml_attribute attribute_ns(pugi::xml_node node, std::string_view uri, std::string_view local) {
  auto found = prefix_for(node, uri);
  // An attribute without a prefix is never found this way, and neither is one when the uri is not
  // declared.
  return found ? node.attribute(fmt::format("{}:{}", *found, local).c_str()) : pugi::xml_attribute();
}

void update_count(pugi::xml_node list, std::string_view local) {
  pugi::xml_attribute count = list.attribute("count");
  // A list without a "count" attribute is left without one.
  if (!count) return;
  std::size_t n = 0;
  for (pugi::xml_node node : list.children())
    if (node.type() == pugi::node_element && local_name(node) == local) ++n;
  count.set_value(static_cast<unsigned long long>(n));
}

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    // The single quote is not escaped, so attribute values written with this go between double
    // quotes; all other bytes pass unchanged.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

}  // namespace office::xml
