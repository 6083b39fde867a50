/*
 * Checks a package part name against forms that could escape an unpack folder or that are
 * malformed. It also derives related names from a part name: the target of a package-level
 * relationship, the part's folder and its relationships part.
 */
#include "part_names.h"

#include <algorithm>

namespace office {

bool is_safe_part_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      (name.size() > 1 && name[1] == ':') || name.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // The loop also runs when start equals size, so the last segment is checked too: "a/b" yields
  // "a" then "b", and "a/" yields "a" then an empty tail, which is accepted.
  while (start <= name.size()) {
    std::size_t end = std::min(name.find('/', start), name.size());
    std::string_view segment = name.substr(start, end - start);
    // A trailing "/" names a folder entry, which some producers write.
    if (segment == "." || segment == ".." || (segment.empty() && end != name.size())) return false;
    start = end + 1;
  }
  return true;
}

std::string package_target(std::string_view target) {
  if (target.starts_with('/')) target.remove_prefix(1);
  return is_safe_part_name(target) && !target.ends_with('/') ? std::string(target) : std::string();
}

std::string folder_of(std::string_view part) {
  std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string relationships_part_of(std::string_view part) {
  std::string folder = folder_of(part);
  std::string rels = folder;
  rels += "_rels/";
  // A part at the root such as "a.xml" gives "_rels/a.xml.rels".
  rels += part.substr(folder.size());
  rels += ".rels";
  return rels;
}

}  // namespace office
