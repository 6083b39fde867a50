/*
 * Writes and reads class registrations in a registry Key tree: CLSID keys with their in-process
 * server, ProgID keys that point back at a CLSID, and category marks. register_class validates
 * first, clears any earlier registration of the same CLSID, and then writes the ProgIDs and the
 * CLSID key. Lookups resolve a ProgID, through its CurVer, to a CLSID, and a CLSID to its
 * ClassInfo. They also find the classes that carry a category mark.
 */
#include "com/registration.h"

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "com/quoted_text.h"

namespace com {

namespace {

using registry::Key;

constexpr std::string_view kSource = "registration";

std::string clsid_path(const Guid& clsid) { return "CLSID\\" + clsid.to_string(); }
std::string category_path(const Guid& catid) { return "Component Categories\\" + catid.to_string(); }
std::string implemented_path(const Guid& catid) { return "Implemented Categories\\" + catid.to_string(); }

// A ProgID is one key name: no separator, and never a braced form that reads as a CLSID.
bool valid_prog_id(std::string_view id) {
  // An empty name is refused, as is one over 255 characters or one starting with '{'. A backslash
  // would make the name a path of several keys.
  return !id.empty() && id.size() <= 255 && id.find('\\') == std::string_view::npos && !id.starts_with('{');
}

std::string text_of(const Key* key, std::string_view value = {}) {
  // A missing key or value reads as empty text, so callers treat absent and empty alike.
  return key ? key->text(value).value_or("") : "";
}

// The CLSID a ProgID key names directly, if any.
std::optional<Guid> named_clsid(const Key& root, std::string_view prog_id) {
  if (!valid_prog_id(prog_id)) return std::nullopt;
  const auto* key = root.open(std::string(prog_id) + "\\CLSID");
  return key ? Guid::parse(text_of(key)) : std::nullopt;
}

// Removes a ProgID key only while it still names this class: another library may have
// taken the name over since, and its registration must survive ours going away.
void remove_prog_id_of(Key& root, std::string_view prog_id, const Guid& clsid) {
  if (named_clsid(root, prog_id) == clsid) root.remove(prog_id);
}

void write_prog_id(Key& root, const std::string& prog_id, const ClassRegistration& cls) {
  auto& key = root.create(prog_id);
  // Clearing first keeps anything left by an earlier owner of this name from mixing into the new
  // registration.
  key.clear();
  key.set("", cls.description);
  key.create("CLSID").set("", cls.clsid.to_string());
}

HRESULT check(const ClassRegistration& cls) {
  auto bad = [&](std::string what) {
    return report_error(E_INVALIDARG, fmt::format("Cannot register {}: {}", cls.clsid.to_string(), what),
                        std::string(kSource));
  };
  if (!valid_prog_id(cls.prog_id)) return bad(fmt::format("invalid ProgID \"{}\"", cls.prog_id));
  if (!cls.version_independent_prog_id.empty() && !valid_prog_id(cls.version_independent_prog_id))
    return bad(fmt::format("invalid ProgID \"{}\"", cls.version_independent_prog_id));
  // Equal names would be one key whose CurVer names itself. An empty version-independent ProgID
  // passes this check, because prog_id is already known to be non-empty.
  if (registry::names_equal(cls.prog_id, cls.version_independent_prog_id))
    return bad("the versioned and the version-independent ProgID are the same");
  if (!cls.library.is_absolute()) return bad(fmt::format("the library path {} is not absolute", cls.library));
  return S_OK;
}

void write_clsid_key(Key& root, const ClassRegistration& cls) {
  auto& key = root.create(clsid_path(cls.clsid));
  key.clear();
  key.set("", cls.description);
  key.create("ProgID").set("", cls.prog_id);
  if (!cls.version_independent_prog_id.empty())
    key.create("VersionIndependentProgID").set("", cls.version_independent_prog_id);
  if (cls.programmable) key.create("Programmable");
  auto& server = key.create("InprocServer32");
  server.set("", cls.library.string());
  server.set("ThreadingModel", cls.threading_model);
  if (cls.type_library) key.create("TypeLib").set("", cls.type_library->to_string());
  for (const auto& catid : cls.categories) key.create(implemented_path(catid));
}

}  // namespace

HRESULT register_class(Key& root, const ClassRegistration& cls) {
  if (HRESULT hr = check(cls); failed(hr)) return hr;
  // Drops the ProgIDs of an earlier registration of this class under other names.
  unregister_class(root, cls.clsid);
  write_prog_id(root, cls.prog_id, cls);
  if (!cls.version_independent_prog_id.empty()) {
    write_prog_id(root, cls.version_independent_prog_id, cls);
    // CurVer lets the version-independent name resolve through the versioned one in
    // clsid_from_prog_id. open cannot return null here, because write_prog_id just created this
    // key.
    root.open(cls.version_independent_prog_id)->create("CurVer").set("", cls.prog_id);
  }
  write_clsid_key(root, cls);
  return S_OK;
}

void unregister_class(Key& root, const Guid& clsid, std::string_view prog_id,
                      std::string_view version_independent_prog_id) {
  const auto* key = root.open(clsid_path(clsid));
  // Tries the names the old CLSID key records as well as the names passed in. remove_prog_id_of
  // skips empty or invalid names and names now owned by another class.
  for (auto name : {text_of(key ? key->open("ProgID") : nullptr),
                    text_of(key ? key->open("VersionIndependentProgID") : nullptr), std::string(prog_id),
                    std::string(version_independent_prog_id)})
    remove_prog_id_of(root, name, clsid);
  root.remove(clsid_path(clsid));
}

void register_category(Key& root, const Guid& catid, std::string_view description, std::uint32_t locale) {
  // Each description is a value named by the locale in lowercase hex, so locale 1033 is stored
  // under "409". Registering again for the same locale replaces that description.
  root.create(category_path(catid)).set(fmt::format("{:x}", locale), std::string(description));
}

HRESULT mark_category(Key& root, const Guid& clsid, const Guid& catid) {
  auto* key = root.open(clsid_path(clsid));
  // Marking needs the class to be registered already, whereas unmark_category does nothing for an
  // unknown class.
  if (!key)
    return report_error(REGDB_E_CLASSNOTREG,
                        fmt::format("Cannot mark {} as implementing {}: class not registered", clsid.to_string(),
                                    catid.to_string()),
                        std::string(kSource));
  key->create(implemented_path(catid));
  return S_OK;
}

void unmark_category(Key& root, const Guid& clsid, const Guid& catid) {
  if (auto* key = root.open(clsid_path(clsid))) key->remove(implemented_path(catid));
}

Result<Guid> clsid_from_prog_id(const Key& root, std::string_view prog_id) {
  const auto* key = valid_prog_id(prog_id) ? root.open(prog_id) : nullptr;
  std::optional<Guid> clsid;
  // A CurVer naming another ProgID wins: Foo with CurVer Foo.2 gives the CLSID under Foo.2. A
  // CurVer naming the key itself, or one that resolves to nothing, falls back to the ProgID's own
  // CLSID. Only one hop is followed.
  if (auto current = key ? key->open("CurVer") : nullptr; current && !registry::names_equal(text_of(current), prog_id))
    clsid = named_clsid(root, text_of(current));
  if (!clsid) clsid = named_clsid(root, prog_id);
  if (!clsid)
    return Result<Guid>::fail(report_error(
        CO_E_CLASSSTRING, fmt::format("Invalid class string: {} is not a registered ProgID", QuotedText(prog_id)),
        std::string(kSource)));
  return *clsid;
}

Result<ClassInfo> find_class(const Key& root, const Guid& clsid) {
  const auto* key = root.open(clsid_path(clsid));
  if (!key)
    return Result<ClassInfo>::fail(report_error(
        REGDB_E_CLASSNOTREG, fmt::format("Class not registered: {}", clsid.to_string()), std::string(kSource)));
  const auto* server = key->open("InprocServer32");
  // A missing ProgID, server or threading model comes back as empty text rather than a failure.
  return ClassInfo{clsid,
                   text_of(key),
                   text_of(key->open("ProgID")),
                   text_of(key->open("VersionIndependentProgID")),
                   text_of(server),
                   text_of(server, "ThreadingModel")};
}

std::vector<Guid> classes_in_category(const Key& root, const Guid& catid) {
  std::vector<Guid> found;
  const auto* classes = root.open("CLSID");
  // Having no CLSID key at all means no classes, not an error.
  if (!classes) return found;
  for (const auto& key : classes->subkeys()) {
    // Subkeys whose names do not parse as a Guid are skipped.
    auto clsid = Guid::parse(key.name());
    if (clsid && key.open(implemented_path(catid))) found.push_back(*clsid);
  }
  return found;
}

std::optional<std::string> category_description(const Key& root, const Guid& catid, std::uint32_t locale) {
  const auto* key = root.open(category_path(catid));
  return key ? key->text(fmt::format("{:x}", locale)) : std::nullopt;
}

}  // namespace com
