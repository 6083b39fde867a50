// An Open Packaging Conventions package (.xlsx, .docx): a zip of named parts. Opening reads
// only the directory; parts are read on demand, bounded; saving copies every part that was
// not written, compressed bytes as they are, and replaces the file atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/result.h"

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
  // Replaces a part or adds it at the end.
  void write(const std::string& name, std::string bytes);

  // Writes the package to path through a temporary file in the same folder, flushed and
  // then renamed over path: a failure or a kill at any point leaves the old file whole.
  [[nodiscard]] com::HRESULT save(const std::filesystem::path& path) const;

 private:
  struct Archive;
  std::unique_ptr<Archive> source_;  // the opened file; none for a new package
  std::vector<std::string> names_;
  std::set<std::string, std::less<>> index_;  // names_, for lookups
  std::map<std::string, std::string> written_;
};

}  // namespace office
