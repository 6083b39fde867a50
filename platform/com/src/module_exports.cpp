/*
 * Builds the standard library exports on top of a `ModuleTable`. Class lookup finds the entry by
 * CLSID and asks its factory for the interface. Registration writes one registry row per class,
 * plus the category rows, inside `registry::update`; unregistration removes the class rows. Each
 * export runs inside `guarded`, so exceptions become `HRESULT`s instead of crossing the C
 * boundary.
 */
#include "com/module_exports.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "com/registry.h"
#include "com/shared_library.h"

namespace com {

namespace {

constexpr std::string_view kSource = "module registration";

// Combines one class entry with the table's type library and the library file's path.
ClassRegistration registration_of(const ModuleTable& table, const ClassEntry& entry,
                                  const std::filesystem::path& library) {
  return {entry.clsid,
          std::string(entry.prog_id),
          std::string(entry.version_independent_prog_id),
          std::string(entry.description),
          library,
          std::string(entry.threading_model),
          table.type_library,
          {entry.categories.begin(), entry.categories.end()}};
}

// The exports are C entry points: nothing may escape them as an exception.
template <class F>
HRESULT guarded(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    // Out of memory gets a bare code with no description.
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    // Other standard exceptions become `E_FAIL`, with the exception text as the description.
    return report_error(E_FAIL, e.what(), std::string(kSource));
  }
}

}  // namespace

HRESULT module_get_class_object(const ModuleTable& table, const Guid& clsid, const Guid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Linear search by CLSID; the first matching entry wins.
  auto entry = std::ranges::find(table.classes, clsid, &ClassEntry::clsid);
  // Unknown classes return this code without setting a description.
  if (entry == table.classes.end()) return CLASS_E_CLASSNOTAVAILABLE;
  return guarded([&] { return entry->factory()->QueryInterface(iid, out); });
}

HRESULT module_register(const ModuleTable& table) {
  return guarded([&] {
    // The library that holds the table: the table is data of that library.
    auto library = library_path_of(&table);
    if (!library) return library.hr();
    return registry::update([&](registry::Key& root) {
      for (const auto& entry : table.classes)
        if (HRESULT hr = register_class(root, registration_of(table, entry, *library)); failed(hr)) return hr;
      for (const auto& category : table.categories)
        register_category(root, category.catid, category.description, category.locale);
      return S_OK;
    });
  });
}

HRESULT module_unregister(const ModuleTable& table) {
  return guarded([&] {
    return registry::update([&](registry::Key& root) {
      for (const auto& entry : table.classes)
        unregister_class(root, entry.clsid, entry.prog_id, entry.version_independent_prog_id);
      return S_OK;
    });
  });
}

}  // namespace com
