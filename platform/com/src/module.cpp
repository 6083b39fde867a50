/*
 * Loads in-process component libraries and creates objects from them. `Module::load` turns a path
 * into one canonical key and returns the handle already in a process-wide table, or `dlopen`s the
 * library and records it, all under one mutex. The key and handle stay in the table for the life
 * of the process, so the `Module` keeps a pointer to the key. `create_instance` chains the steps:
 * text to CLSID, registry lookup of the library path, `Module::load`, `DllGetClassObject`, then
 * `CreateInstance` on the class factory. Errors are described through `report_error` with source
 * "module loader".
 */
#include "com/module.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "com/quoted_text.h"
#include "com/registration.h"
#include "com/registry.h"

namespace com {

namespace {

constexpr std::string_view kSource = "module loader";

// Attaches this file's source name to every description it reports.
HRESULT fail(HRESULT hr, std::string description) {
  return report_error(hr, std::move(description), std::string(kSource));
}

// Every library this process loaded, by absolute path. Deliberately never destroyed:
// the libraries stay loaded until the process ends, and so must their entries.
struct LoadedTable {
  std::mutex mutex;
  std::map<std::filesystem::path, void*> handles;
};

LoadedTable& loaded() {
  // A function-local static, initialised once even under concurrent first calls, and never
  // deleted.
  static auto* table = new LoadedTable;
  return *table;
}

// One name per file, so that a library reached through two spellings is loaded once.
std::filesystem::path table_key(const std::filesystem::path& path) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(path, ec);
  // `weakly_canonical` resolves links and `.`/`..` in the part of the path that exists. If it
  // fails, the absolute, lexically normalised path is used, so `lib/../lib/x.so` and its absolute
  // spelling still meet.
  return ec ? std::filesystem::absolute(path, ec).lexically_normal() : canonical;
}

}  // namespace

Result<Module> Module::load(const std::filesystem::path& path) {
  if (path.empty()) return Result<Module>::fail(fail(CO_E_DLLNOTFOUND, "No component library path given"));
  auto key = table_key(path);
  auto& table = loaded();
  std::lock_guard lock(table.mutex);
  // `std::map` nodes never move, so the pointer to the key stays valid while the table lives.
  if (auto it = table.handles.find(key); it != table.handles.end()) return Module(it->second, &it->first);
  // An absolute path keeps the loader from searching its library path for a bare name.
  void* handle = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // `dlerror` is read right after the failed `dlopen`; it may return null, hence the fallback
    // text.
    const char* why = ::dlerror();
    return Result<Module>::fail(fail(CO_E_DLLNOTFOUND, fmt::format("Cannot load the component library {}: {}",
                                                                     path.string(), why ? why : "unknown error")));
  }
  // The earlier `find` ran under the same lock, so this `emplace` always inserts.
  auto [it, inserted] = table.handles.emplace(key, handle);
  return Module(it->second, &it->first);
}

Result<void*> Module::symbol(const char* name) const {
  (void)::dlerror();
  void* address = ::dlsym(handle_, name);
  // A null address is treated as a missing export.
  if (!address)
    return Result<void*>::fail(
        fail(CO_E_ERRORINDLL, fmt::format("The component library {} does not export {}", path_->string(), name)));
  return address;
}

HRESULT Module::call(const char* name) const {
  auto address = symbol(name);
  if (!address) return address.hr();
  // The export must have the `DllEntryFn` signature; nothing here checks it.
  return reinterpret_cast<DllEntryFn>(*address)();
}

HRESULT Module::get_class_object(const Guid& clsid, const Guid& iid, void** out) const {
  auto address = symbol("DllGetClassObject");
  if (!address) return address.hr();
  return reinterpret_cast<DllGetClassObjectFn>(*address)(clsid, iid, out);
}

HRESULT Module::register_server() const { return call("DllRegisterServer"); }
HRESULT Module::unregister_server() const { return call("DllUnregisterServer"); }
HRESULT Module::can_unload_now() const { return call("DllCanUnloadNow"); }

Result<Guid> clsid_from_string(std::string_view prog_id) {
  // Text starting with `{` is treated only as a CLSID: if it does not parse, no ProgID lookup is
  // tried.
  if (prog_id.starts_with('{')) {
    if (auto clsid = Guid::parse(prog_id)) return *clsid;
    return Result<Guid>::fail(fail(CO_E_CLASSSTRING, fmt::format("Invalid class string: {} is not a CLSID", QuotedText(prog_id))));
  }
  auto root = registry::read();
  if (!root) return Result<Guid>::fail(root.hr());
  return clsid_from_prog_id(*root, prog_id);
}

namespace {

Result<std::filesystem::path> server_of(const Guid& clsid) {
  auto root = registry::read();
  if (!root) return Result<std::filesystem::path>::fail(root.hr());
  auto info = find_class(*root, clsid);
  if (!info) return Result<std::filesystem::path>::fail(info.hr());
  // A class found in the registry but with no library path cannot be loaded in-process.
  if (info->library.empty())
    return Result<std::filesystem::path>::fail(fail(
        REGDB_E_CLASSNOTREG, fmt::format("Class {} has no in-process server registered", clsid.to_string())));
  return info->library;
}

Result<Ptr<IClassFactory>> factory_of(const Guid& clsid) {
  using R = Result<Ptr<IClassFactory>>;
  auto path = server_of(clsid);
  if (!path) return R::fail(path.hr());
  auto module = Module::load(*path);
  if (!module) return R::fail(module.hr());
  // Clearing first means `peek_error_info` below sees only what the library itself reported.
  clear_error_info();
  Ptr<IClassFactory> factory;
  HRESULT hr = module->get_class_object(clsid, IClassFactory::iid, factory.put_void());
  // `CLASS_E_CLASSNOTAVAILABLE` always gets this description, replacing any the library gave.
  if (hr == CLASS_E_CLASSNOTAVAILABLE)
    return R::fail(fail(hr, fmt::format("The component library {} does not provide class {}", path->string(),
                                        clsid.to_string())));
  // A success code with a null factory is turned into `E_POINTER`, so callers never get success
  // without a factory.
  if (succeeded(hr) && !factory) hr = E_POINTER;
  // Any other failure keeps the library's own description if it set one; otherwise a generic one
  // naming the code is written.
  if (failed(hr) && !peek_error_info())
    return R::fail(fail(hr, fmt::format("The component library {} gave no class factory for {}: {}",
                                        path->string(), clsid.to_string(), hresult_text(hr))));
  if (failed(hr)) return R::fail(hr);
  return factory;
}

}  // namespace

HRESULT create_instance(const Guid& clsid, const Guid& iid, void** out) {
  // The out pointer is cleared before any step, so every failure returns with `*out` null.
  if (!out) return E_POINTER;
  *out = nullptr;
  auto factory = factory_of(clsid);
  if (!factory) return factory.hr();
  // Created without an outer object: no aggregation.
  return (*factory)->CreateInstance(nullptr, iid, out);
}

HRESULT create_instance(std::string_view prog_id, const Guid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto clsid = clsid_from_string(prog_id);
  if (!clsid) return clsid.hr();
  return create_instance(*clsid, iid, out);
}

}  // namespace com
