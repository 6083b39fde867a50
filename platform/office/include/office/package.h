// An Open Packaging Conventions package (.xlsx, .docx): a zip of named parts. Opening reads
// only the directory; parts are read on demand, bounded; saving copies every part that was
// not written, compressed bytes as they are, and replaces the file atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/property_bag.h"
#include "com/result.h"

namespace pugi {
class xml_document;
}

namespace office {

// The largest part the model reads into memory (workbook, relationships, content types,
// styles). Parts it carries over are never decompressed, whatever their size.
inline constexpr std::uint64_t kMaxReadPartBytes = 64u << 20;

class Package {
 public:
  // An empty package, for a file that does not exist yet.
  Package();
  // Opens an existing package read-only. Refuses what is no regular file, no zip, a
  // truncated or inconsistent zip, and part names that are absolute or climb out ("../").
  static com::Result<Package> open(const std::filesystem::path& path);

  Package(Package&&) noexcept;
  Package& operator=(Package&&) noexcept;
  ~Package();

  // Part names in package order, parts added since opening last.
  const std::vector<std::string>& part_names() const { return names_; }
  bool contains(const std::string& name) const;
  // The part's bytes: those written since opening, else the file's, refused when they
  // claim or turn out to be more than kMaxReadPartBytes.
  com::Result<std::string> read(const std::string& name) const;
  // The part read and parsed as XML (a DOCTYPE is refused).
  com::Result<std::shared_ptr<pugi::xml_document>> read_xml(const std::string& name) const;
  // Replaces a part or adds it at the end.
  void write(const std::string& name, std::string bytes);

  // The property bag of the control the document holds: one part holding the bag's text,
  // named by a relationship of the package, so that the control's state travels with the
  // file. None when the package has no such relationship; refused when the part it names
  // is missing, too large or holds no bag.
  com::Result<std::optional<com::PropertyBag>> control_properties() const;
  // Replaces the bag; the next save writes its part and names it in the package
  // relationships and content types, changing nothing else of those parts.
  void set_control_properties(const com::PropertyBag& bag);

  // Writes the package to path through a temporary file in the same folder, flushed and
  // then renamed over path: a failure or a kill at any point leaves the old file whole.
  [[nodiscard]] com::HRESULT save(const std::filesystem::path& path) const;

 private:
  struct Archive;
  // The parts a save must change to carry control_text_: its part, the package
  // relationships and the content types.
  [[nodiscard]] com::HRESULT patch_for_control(std::map<std::string, std::string>& patched) const;

  std::unique_ptr<Archive> source_;  // the opened file; none for a new package
  std::vector<std::string> names_;
  std::set<std::string, std::less<>> index_;  // names_, for lookups
  std::map<std::string, std::string> written_;
  std::optional<std::string> control_text_;  // set_control_properties, until saved
};

}  // namespace office
