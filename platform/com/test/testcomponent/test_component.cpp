// A component library for the loader's and qor-regsvr's tests, built twice as library 1
// and library 2 (QOR_TEST_LIBRARY) so that two distinct libraries can be registered.
#include "test_component.h"

#include "com/module_exports.h"

namespace qortest {
namespace {

// QOR_TEST_LIBRARY selects this build's entry in kLibraries, so the two builds register different
// class IDs and ProgIDs.
constexpr int kLibrary = QOR_TEST_LIBRARY;
constexpr const Identity& kSelf = kLibraries[kLibrary - 1];

class Calculator final : public com::Object<ICalculator> {
 public:
  com::HRESULT Add(std::int32_t a, std::int32_t b, std::int32_t* sum) override {
    if (!sum) return com::E_POINTER;
    *sum = a + b;
    return com::S_OK;
  }
  com::HRESULT Library(std::int32_t* number) override {
    if (!number) return com::E_POINTER;
    *number = kLibrary;
    return com::S_OK;
  }
};

class Refusing final : public com::Object<ICalculator> {
 public:
  com::HRESULT final_construct() { return com::report_error(kRefusal, "Refusing is never constructed"); }
  com::HRESULT Add(std::int32_t, std::int32_t, std::int32_t*) override { return com::E_UNEXPECTED; }
  com::HRESULT Library(std::int32_t*) override { return com::E_UNEXPECTED; }
};

constexpr com::Guid kCategories[] = {kTestCategory};

// Calculator has both ProgIDs, threading model Both and the test category; Refusing has no
// version-independent ProgID, no categories and Apartment threading.
constexpr com::ClassEntry kClasses[] = {
    {kSelf.calculator, kSelf.prog_id, kSelf.version_independent_prog_id, "Calculator Class", "Both",
     com::factory<Calculator>, kCategories},
    {kSelf.refusing, kSelf.refusing_prog_id, {}, "Refusing Class", "Apartment", com::factory<Refusing>},
};

constexpr com::CategoryEntry kCategoryTable[] = {{kTestCategory, kTestCategoryDescription}};

constexpr com::ModuleTable kModule{kClasses, kCategoryTable};

}  // namespace
}  // namespace qortest

// The four exported entry points pass kModule to the shared module helpers for class lookup,
// unload checks, registration and unregistration.
com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(qortest::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(qortest::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(qortest::kModule); }
