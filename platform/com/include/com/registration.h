// The layout of class registrations in the classes root, written and read.
//
//   <ProgID>.1                    = description;  CLSID = {clsid}
//   <ProgID>                      = description;  CLSID = {clsid};  CurVer = <ProgID>.1
//   CLSID\{clsid}                 = description
//       ProgID, VersionIndependentProgID, Programmable, TypeLib
//       InprocServer32            = absolute library path;  ThreadingModel
//       Implemented Categories\{catid}
//   Component Categories\{catid}  409 = description (one value per locale, in hex)
//
// The editing functions work on a root inside registry::update, so that a library's
// classes and categories are written in one transaction; the lookups on a snapshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/registry_key.h"
#include "com/result.h"

namespace com {

struct ClassRegistration {
  Guid clsid{};
  std::string prog_id{};                      // versioned, "Library.Class.1"
  std::string version_independent_prog_id{};  // "Library.Class"
  std::string description{};
  std::filesystem::path library{};  // absolute
  std::string threading_model = "Apartment";
  std::optional<Guid> type_library{};
  std::vector<Guid> categories{};
  bool programmable = true;
};

// What the registry knows of one class.
struct ClassInfo {
  Guid clsid;
  std::string description;
  std::string prog_id;
  std::string version_independent_prog_id;
  std::filesystem::path library;
  std::string threading_model;
};

inline constexpr std::uint32_t kLocaleEnglishUS = 1033;

// Writes the class's keys; its CLSID subkey is replaced as a whole, so registering again
// leaves exactly one set of keys. E_INVALIDARG for an unusable ProgID or library path.
[[nodiscard]] HRESULT register_class(registry::Key& root, const ClassRegistration& cls);
// Removes the class's CLSID subkey and those ProgID keys (from the CLSID subkey and from
// the arguments) that still name this class; never the CLSID root.
void unregister_class(registry::Key& root, const Guid& clsid, std::string_view prog_id = {},
                      std::string_view version_independent_prog_id = {});

void register_category(registry::Key& root, const Guid& catid, std::string_view description,
                       std::uint32_t locale = kLocaleEnglishUS);
// Marking a class that is not registered fails with REGDB_E_CLASSNOTREG.
[[nodiscard]] HRESULT mark_category(registry::Key& root, const Guid& clsid, const Guid& catid);
void unmark_category(registry::Key& root, const Guid& clsid, const Guid& catid);

// A versioned or version-independent ProgID to its CLSID; the version-independent one
// follows CurVer. CO_E_CLASSSTRING for an unknown ProgID.
Result<Guid> clsid_from_prog_id(const registry::Key& root, std::string_view prog_id);
// REGDB_E_CLASSNOTREG when the class has no CLSID subkey.
Result<ClassInfo> find_class(const registry::Key& root, const Guid& clsid);
std::vector<Guid> classes_in_category(const registry::Key& root, const Guid& catid);
// The category's description for a locale, if registered.
std::optional<std::string> category_description(const registry::Key& root, const Guid& catid,
                                                std::uint32_t locale = kLocaleEnglishUS);

}  // namespace com
