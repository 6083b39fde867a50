// In-process component libraries: loading them, asking them for class factories, and
// creating objects by CLSID or ProgID through the class registry.
//
// A library is loaded once per process and stays loaded for the life of the process:
// objects, factories and interface pointers handed out by it may be held anywhere, and
// nothing here can prove that none is left, so unloading would risk calling into freed
// code. DllCanUnloadNow is offered to callers that want to know, never acted upon.
#pragma once

#include <filesystem>
#include <string_view>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/result.h"
#include "com/unknown.h"

namespace com {

struct IClassFactory : IUnknown {
  static constexpr Guid iid = Guid::literal("{00000001-0000-0000-C000-000000000046}");
  using base = IUnknown;
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;
};

// The entry points a component library exports with C linkage (see module_exports.h).
using DllGetClassObjectFn = HRESULT (*)(const Guid& clsid, const Guid& iid, void** out);
using DllEntryFn = HRESULT (*)();

// A loaded component library. Cheap to copy: the library itself is never unloaded.
class Module {
 public:
  // Loads the library at path, or finds it among those this process already loaded.
  // CO_E_DLLNOTFOUND, with the path and the loader's reason, when it cannot be loaded.
  static Result<Module> load(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return *path_; }

  // Each calls the export of that name; CO_E_ERRORINDLL when the library lacks it.
  [[nodiscard]] HRESULT get_class_object(const Guid& clsid, const Guid& iid, void** out) const;
  [[nodiscard]] HRESULT register_server() const;
  [[nodiscard]] HRESULT unregister_server() const;
  [[nodiscard]] HRESULT can_unload_now() const;

 private:
  Module(void* handle, const std::filesystem::path* path) : handle_(handle), path_(path) {}
  Result<void*> symbol(const char* name) const;
  HRESULT call(const char* name) const;

  void* handle_;
  const std::filesystem::path* path_;  // owned by the process-wide table
};

// Creates an object of a registered class and returns its interface iid in *out.
[[nodiscard]] HRESULT create_instance(const Guid& clsid, const Guid& iid, void** out);
// The same by a versioned or version-independent ProgID, or a braced CLSID.
[[nodiscard]] HRESULT create_instance(std::string_view prog_id, const Guid& iid, void** out);

template <Interface I>
Result<Ptr<I>> create(const Guid& clsid) {
  Ptr<I> p;
  if (HRESULT hr = create_instance(clsid, I::iid, p.put_void()); failed(hr)) return Result<Ptr<I>>::fail(hr);
  return p;
}

template <Interface I>
Result<Ptr<I>> create(std::string_view prog_id) {
  Ptr<I> p;
  if (HRESULT hr = create_instance(prog_id, I::iid, p.put_void()); failed(hr)) return Result<Ptr<I>>::fail(hr);
  return p;
}

// A ProgID (or a braced CLSID) to the CLSID, from the registry.
Result<Guid> clsid_from_string(std::string_view prog_id);

}  // namespace com
