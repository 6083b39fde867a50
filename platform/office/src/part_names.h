// Names of parts inside a package and of the targets its relationships give.
#pragma once

#include <string>
#include <string_view>

namespace office {

// A name that would land outside a folder the package is unpacked into, or that no
// producer writes: absolute, with a drive or backslash, empty segments, "." or "..".
bool is_safe_part_name(std::string_view name);
// The part a relationship of the package itself names (its targets are relative to the
// package root); empty when it would lie outside the package.
std::string package_target(std::string_view target);
// "word/" for "word/document.xml", "" for a part at the root.
std::string folder_of(std::string_view part);
// The relationships part of a part: "word/_rels/document.xml.rels".
std::string relationships_part_of(std::string_view part);

}  // namespace office
