// The library's class table and its four exports: QorNI488 is the one creatable class; it
// registers in the category of I/O components.
#include "com/module_exports.h"

#include "gpib/qor_ni488_ids.h"
#include "io/io_ids.h"
#include "qor_ni488.h"

namespace gpib {
namespace {

constexpr com::Guid kCategories[] = {io::CATID_IOComponents};

constexpr com::ClassEntry kClasses[] = {
    {gpib::CLSID_QorNI488, gpib::kProgIDVersioned, gpib::kProgID, "QorNI488 Class", "Both",
     com::factory<QorNI488>, kCategories},
};

constexpr com::CategoryEntry kCategoryTable[] = {{io::CATID_IOComponents, io::kIOComponentsCategory}};

constexpr com::ModuleTable kModule{kClasses, kCategoryTable, gpib::LIBID_CorvaneIONI488Lib};

}  // namespace
}  // namespace gpib

com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(gpib::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(gpib::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(gpib::kModule); }
