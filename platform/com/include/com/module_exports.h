// What a component library includes to become loadable: the four exports and the
// table-driven behaviour behind them.
//
// A library lists its classes once and forwards its exports to the table:
//
//   constexpr com::ClassEntry kClasses[] = {
//       {kClsid, "Lib.Thing.1", "Lib.Thing", "Thing Class", "Apartment", com::factory<Thing>},
//   };
//   constexpr com::ModuleTable kModule{kClasses};
//
//   com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
//     return com::module_get_class_object(kModule, clsid, iid, out);
//   }
//   com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
//   com::HRESULT DllRegisterServer() { return com::module_register(kModule); }
//   com::HRESULT DllUnregisterServer() { return com::module_unregister(kModule); }
//
// Nothing registers itself from a static constructor: the table is plain constant data.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "com/errorinfo.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/module.h"
#include "com/registration.h"
#include "com/unknown.h"

// Libraries build with hidden visibility; these four are their whole export surface.
extern "C" {
[[gnu::visibility("default")]] com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid,
                                                              void** out);
[[gnu::visibility("default")]] com::HRESULT DllCanUnloadNow();
[[gnu::visibility("default")]] com::HRESULT DllRegisterServer();
[[gnu::visibility("default")]] com::HRESULT DllUnregisterServer();
}

namespace com {

template <class T>
concept FinalConstructible = requires(T& t) {
  { t.final_construct() } -> std::same_as<HRESULT>;
};

// Creates T with com::make; a T with final_construct() gets that second phase, and an
// object whose second phase fails is destroyed again and never handed out.
template <class T>
class ClassFactory final : public Object<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      auto object = make<T>();
      if constexpr (FinalConstructible<T>)
        if (HRESULT hr = object->final_construct(); failed(hr)) return hr;
      return object->QueryInterface(iid, out);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
      return report_error(E_FAIL, e.what());
    }
  }
  HRESULT LockServer(bool lock) override {
    lock_module(lock);
    return S_OK;
  }
};

using FactoryFn = Ptr<IClassFactory> (*)();

template <class T>
Ptr<IClassFactory> factory() {
  return make<ClassFactory<T>>();
}

struct ClassEntry {
  Guid clsid;
  std::string_view prog_id;
  std::string_view version_independent_prog_id;
  std::string_view description;
  std::string_view threading_model;
  FactoryFn factory;
  std::span<const Guid> categories = {};
};

struct CategoryEntry {
  Guid catid;
  std::string_view description;
  std::uint32_t locale = kLocaleEnglishUS;
};

struct ModuleTable {
  std::span<const ClassEntry> classes;
  std::span<const CategoryEntry> categories = {};
  std::optional<Guid> type_library = {};
};

// The factory of a listed class, or CLASS_E_CLASSNOTAVAILABLE.
[[nodiscard]] HRESULT module_get_class_object(const ModuleTable& table, const Guid& clsid, const Guid& iid,
                                              void** out);
// Registers every class and category of the table in one transaction, with the absolute
// path of the library that holds the table as the in-process server.
[[nodiscard]] HRESULT module_register(const ModuleTable& table);
// Removes the table's classes; the categories stay, other components may implement them.
[[nodiscard]] HRESULT module_unregister(const ModuleTable& table);

// Inline on purpose: it must read the object count of the library that calls it.
inline HRESULT module_can_unload_now() { return module_can_unload() ? S_OK : S_FALSE; }

}  // namespace com
