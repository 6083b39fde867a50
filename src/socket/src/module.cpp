// The library's class table and its four exports: QorIOSocket is the one creatable class;
// it registers in the category of I/O components.
#include "com/module_exports.h"

#include "io/io_ids.h"
#include "iosocket/qor_io_socket_ids.h"
#include "qor_io_socket.h"

namespace iosocket {
namespace {

constexpr com::Guid kCategories[] = {io::CATID_IOComponents};

constexpr com::ClassEntry kClasses[] = {
    {CLSID_QorIOSocket, kProgIDVersioned, kProgID, "QorIOSocket Class", "Both", com::factory<QorIOSocket>, kCategories},
};

constexpr com::CategoryEntry kCategoryTable[] = {{io::CATID_IOComponents, io::kIOComponentsCategory}};

constexpr com::ModuleTable kModule{kClasses, kCategoryTable, LIBID_QorIOSocketLib};

}  // namespace
}  // namespace iosocket

com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(iosocket::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(iosocket::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(iosocket::kModule); }
