// The library's class table and its four exports: QorNI488 is the one creatable class; it
// registers in the category of I/O components.
#include "com/module_exports.h"

#include "gpib/io_ids.h"
#include "qor_ni488.h"

namespace gpib {
namespace {

constexpr com::Guid kCategories[] = {io::CATID_IOComponents};

constexpr com::ClassEntry kClasses[] = {
    {io::CLSID_QorNI488, io::kQorNI488ProgIDVersioned, io::kQorNI488ProgID, "QorNI488 Class", "Both",
     com::factory<QorNI488>, kCategories},
};

constexpr com::CategoryEntry kCategoryTable[] = {{io::CATID_IOComponents, io::kIOComponentsCategory}};

constexpr com::ModuleTable kModule{kClasses, kCategoryTable, io::LIBID_CorvaneIONI488Lib};

}  // namespace
}  // namespace gpib

com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(gpib::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(gpib::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(gpib::kModule); }
