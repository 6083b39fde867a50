// The relationships parts (*.rels) of a package: finding and adding relationships.
#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace office::rels {

inline constexpr const char* kEmptyPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";

// The first relationship of that type (compared exactly); none when there is none.
pugi::xml_node find_by_type(pugi::xml_node relationships, std::string_view type);
// The first relationship whose type ends with suffix and whose target is inside the package.
pugi::xml_node find_internal_by_type_suffix(pugi::xml_node relationships, std::string_view suffix);
// An Id ("rIdN") no relationship of the part has.
std::string unused_id(pugi::xml_node relationships);
pugi::xml_node append(pugi::xml_node relationships, const std::string& id, std::string_view type,
                      std::string_view target);

}  // namespace office::rels
