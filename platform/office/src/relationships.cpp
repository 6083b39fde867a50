/*
 * Finds and adds Relationship elements under a Relationships node held in a pugixml document; an
 * empty xml_node means no match. Callers choose an Id with unused_id before calling append, which
 * writes the three attributes as given.
 */
#include "relationships.h"

#include <fmt/format.h>

#include "xml_part.h"

namespace office::rels {

pugi::xml_node find_by_type(pugi::xml_node relationships, std::string_view type) {
  for (pugi::xml_node r : relationships.children())
    if (xml::local_name(r) == "Relationship" && type == r.attribute("Type").value()) return r;
  return {};
}

pugi::xml_node find_internal_by_type_suffix(pugi::xml_node relationships, std::string_view suffix) {
  // A missing TargetMode reads as "" and counts as internal.
  for (pugi::xml_node r : relationships.children())
    if (xml::local_name(r) == "Relationship" && std::string_view(r.attribute("Type").value()).ends_with(suffix) &&
        std::string_view(r.attribute("TargetMode").value()) != "External")
      return r;
  return {};
}

std::string unused_id(pugi::xml_node relationships) {
  auto taken = [&](const std::string& id) {
    for (pugi::xml_node r : relationships.children())
      if (id == r.attribute("Id").value()) return true;
    return false;
  };
  std::string id;
  // Returns the first "rIdN", counting from 1, that no Id attribute holds: with rId1 and rId3
  // taken, the result is rId2.
  for (unsigned n = 1; id.empty() || taken(id); ++n) id = fmt::format("rId{}", n);
  return id;
}

pugi::xml_node append(pugi::xml_node relationships, const std::string& id, std::string_view type,
                      std::string_view target) {
  pugi::xml_node r = xml::append(relationships, "Relationship");
  r.append_attribute("Id") = id.c_str();
  r.append_attribute("Type") = std::string(type).c_str();
  r.append_attribute("Target") = std::string(target).c_str();
  return r;
}

}  // namespace office::rels
