// The few XML parts the model reads and patches, parsed with pugixml. Parts are matched by
// local names, so a producer's choice of namespace prefix does not matter; elements the
// model adds take the prefix of their parent.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "com/result.h"

namespace office::xml {

// Parses a part. A DOCTYPE is refused (no package part has one, and it is where entity
// expansion hides); whitespace and the declaration are kept, so that writing the part back
// changes only what the model changed.
com::Result<std::shared_ptr<pugi::xml_document>> parse(const std::string& bytes, std::string_view part_name);
std::string serialize(const pugi::xml_document& doc);

std::string_view local_name(pugi::xml_node node);
pugi::xml_node child(pugi::xml_node parent, std::string_view local);
// The prefix of the node's name with its colon ("x:"), or "" for none.
std::string prefix(pugi::xml_node node);
// An element named like its parent's namespace, appended or inserted before another.
pugi::xml_node append(pugi::xml_node parent, std::string_view local);
pugi::xml_node insert_before(pugi::xml_node parent, std::string_view local, pugi::xml_node next);
// The prefix ("r") under which the namespace uri is declared for node, if it is.
std::optional<std::string> prefix_for(pugi::xml_node node, std::string_view uri);
// The attribute whose name is local in the namespace uri, under whatever prefix the part uses.
pugi::xml_attribute attribute_ns(pugi::xml_node node, std::string_view uri, std::string_view local);
// Sets the element's "count" to its number of children named local, if it carries one.
void update_count(pugi::xml_node list, std::string_view local);

// Text escaped for element content and attribute values.
void append_escaped(std::string& out, std::string_view text);

}  // namespace office::xml
