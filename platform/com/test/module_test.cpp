/*
 * Exercises a loaded component library end to end: registering and unregistering its classes and
 * creating its calculator by ProgID or CLSID. It also checks the code and description each failed
 * creation leaves, that a module is shared between path spellings, and the unload answers that
 * follow live objects and server locks. Fixture helpers load the component, snapshot the whole
 * registry for comparison, and write hand-made registrations. Creation tests register first, since
 * creation looks the class up in the registry.
 */
#include "com/module.h"

#include <gtest/gtest.h>

#include "com/errorinfo.h"
#include "com/registration.h"
#include "com/registry.h"
#include "registry_fixture.h"
#include "testcomponent/test_component.h"

namespace {

namespace fs = std::filesystem;
using com::registry::Key;
using qortest::ICalculator;

const fs::path kComponent = QOR_TEST_COMPONENT1;
const fs::path kRuntime = QOR_RUNTIME_LIBRARY;  // a real library without the component exports
// The first entry of kLibraries supplies the calculator CLSID and the ProgIDs checked throughout.
const auto& kIds = qortest::kLibraries[0];

class module_test : public com::test::RegistryFixture {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
  // returning void.
  static com::Module component() {
    auto m = com::Module::load(kComponent);
    EXPECT_TRUE(m.ok());
    return *m;
  }
  // On a failed read it returns an empty Key, so the comparison that follows fails instead of
  // dereferencing an error.
  static Key snapshot() {
    auto root = com::registry::read();
    EXPECT_TRUE(root.ok());
    return root.ok() ? *root : Key();
  }
  // A class registered by hand with any library path, for the failure cases.
  static void register_by_hand(const com::Guid& clsid, const fs::path& library) {
    ASSERT_EQ(com::registry::update([&](Key& root) {
                // The ProgID takes the CLSID's last byte, so each hand registration gets its own:
                // a CLSID ending 9FF1 gives QorTest.ByHand241.1.
                auto prog_id = "QorTest.ByHand" + std::to_string(clsid.data4[7]) + ".1";
                return com::register_class(
                    root, {.clsid = clsid, .prog_id = prog_id, .description = "By hand", .library = library});
              }),
              com::S_OK);
  }
};

TEST_F(module_test, registering_twice_leaves_one_set_of_keys) {
  auto m = component();
  ASSERT_EQ(m.register_server(), com::S_OK);
  auto once = snapshot();
  ASSERT_EQ(m.register_server(), com::S_OK);
  EXPECT_EQ(snapshot(), once);

  auto info = com::find_class(once, kIds.calculator);
  ASSERT_TRUE(info.ok());
  // The registered library is the absolute, normalized form of the path the module was loaded
  // from.
  EXPECT_EQ(info->library, fs::absolute(kComponent).lexically_normal());
  EXPECT_EQ(info->threading_model, "Both");
  EXPECT_EQ(info->prog_id, kIds.prog_id);
  EXPECT_EQ(com::classes_in_category(once, qortest::kTestCategory), std::vector<com::Guid>{kIds.calculator});
  EXPECT_EQ(com::category_description(once, qortest::kTestCategory), qortest::kTestCategoryDescription);
}

TEST_F(module_test, unregistering_removes_the_classes_but_not_the_clsid_root) {
  ASSERT_EQ(com::registry::update([](Key& root) {
              // A CLSID entry owned by another class, which unregistering must leave in place, so
              // the CLSID key keeps exactly this one subkey.
              root.create("CLSID\\{00000000-0000-0000-0000-0000000000AA}").set("", "someone else's");
              return com::S_OK;
            }),
            com::S_OK);
  auto m = component();
  ASSERT_EQ(m.register_server(), com::S_OK);
  ASSERT_EQ(m.unregister_server(), com::S_OK);
  auto root = snapshot();
  for (const char* prog_id : {kIds.prog_id, kIds.version_independent_prog_id, kIds.refusing_prog_id})
    EXPECT_EQ(root.open(prog_id), nullptr) << prog_id;
  ASSERT_NE(root.open("CLSID"), nullptr);
  EXPECT_EQ(root.open("CLSID")->subkey_names(), std::vector<std::string>{"{00000000-0000-0000-0000-0000000000AA}"});
  // Unregistering what is not registered is no error.
  EXPECT_EQ(m.unregister_server(), com::S_OK);
}

TEST_F(module_test, creates_by_either_prog_id_and_by_clsid) {
  ASSERT_EQ(component().register_server(), com::S_OK);
  // Each of the three names must reach the same class: the versioned ProgID, the
  // version-independent ProgID and the braced CLSID text.
  for (std::string name : {std::string(kIds.prog_id), std::string(kIds.version_independent_prog_id),
                           kIds.calculator.to_string()}) {
    auto calc = com::create<ICalculator>(name);
    ASSERT_TRUE(calc.ok()) << name << ": " << com::hresult_text(calc.hr());
    std::int32_t sum = 0, library = 0;
    EXPECT_EQ((*calc)->Add(2, 40, &sum), com::S_OK);
    EXPECT_EQ(sum, 42);
    EXPECT_EQ((*calc)->Library(&library), com::S_OK);
    EXPECT_EQ(library, 1);
  }
  EXPECT_TRUE(com::create<ICalculator>(kIds.calculator).ok());
}

TEST_F(module_test, failures_carry_their_code_and_description) {
  ASSERT_EQ(component().register_server(), com::S_OK);
  const auto unregistered = com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9FF0}");
  const auto missing_library = com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9FF1}");
  const auto no_export = com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9FF2}");
  const auto unknown_to_factory = com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9FF3}");
  // Three broken registrations, one per later stage of creation: a library that does not exist, a
  // real library without the component export, and the component library asked for a CLSID its
  // factory does not know.
  register_by_hand(missing_library, "/nonexistent/libqormissing.so");
  register_by_hand(no_export, fs::absolute(kRuntime));
  register_by_hand(unknown_to_factory, fs::absolute(kComponent));

  struct Case {
    std::string name;
    com::HRESULT expected;
    std::vector<std::string> described;
  };
  // Each case lists the expected code and the texts the description must contain; the first two
  // fail while resolving the name, and the last gets the component's own kRefusal code.
  const Case cases[] = {
      {"QorTest.NoSuchClass", com::CO_E_CLASSSTRING, {"Invalid class string", "QorTest.NoSuchClass"}},
      {"{not a clsid}", com::CO_E_CLASSSTRING, {"Invalid class string", "{not a clsid}"}},
      {unregistered.to_string(), com::REGDB_E_CLASSNOTREG, {unregistered.to_string()}},
      {missing_library.to_string(),
       com::CO_E_DLLNOTFOUND,
       {"/nonexistent/libqormissing.so", "No such file or directory"}},
      {no_export.to_string(), com::CO_E_ERRORINDLL, {kRuntime.filename().string(), "DllGetClassObject"}},
      {unknown_to_factory.to_string(),
       com::CLASS_E_CLASSNOTAVAILABLE,
       {kComponent.filename().string(), unknown_to_factory.to_string()}},
      {kIds.refusing_prog_id, qortest::kRefusal, {"Refusing is never constructed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first keeps a record left by an earlier case from satisfying the check below.
    com::clear_error_info();
    auto calc = com::create<ICalculator>(c.name);
    EXPECT_EQ(calc.hr(), c.expected) << com::hresult_text(calc.hr());
    auto info = com::take_error_info();
    ASSERT_TRUE(info);
    for (const auto& text : c.described) EXPECT_NE(info->description.find(text), std::string::npos) << info->description;
  }
}

TEST_F(module_test, a_library_is_loaded_once_under_any_spelling) {
  auto a = com::Module::load(kComponent);
  auto b = com::Module::load(kComponent.parent_path() / "." / kComponent.filename());
  ASSERT_TRUE(a.ok() && b.ok());
  // Both loads expose the same path object, so the second spelling reached the module already
  // loaded.
  EXPECT_EQ(&a->path(), &b->path());
}

TEST_F(module_test, exports_that_are_missing_or_libraries_that_are_not_there) {
  auto runtime = com::Module::load(kRuntime);
  ASSERT_TRUE(runtime.ok());
  // Each entry point is called through a member pointer on a library that lacks the export, and
  // each must fail with CO_E_ERRORINDLL and name the file.
  for (auto entry : {&com::Module::register_server, &com::Module::unregister_server, &com::Module::can_unload_now}) {
    EXPECT_EQ(((*runtime).*entry)(), com::CO_E_ERRORINDLL);
    EXPECT_NE(com::take_error_info()->description.find(kRuntime.filename().string()), std::string::npos);
  }
  auto missing = com::Module::load(dir() / "libabsent.so");
  EXPECT_EQ(missing.hr(), com::CO_E_DLLNOTFOUND);
  EXPECT_NE(com::take_error_info()->description.find("libabsent.so"), std::string::npos);
  EXPECT_EQ(com::Module::load("").hr(), com::CO_E_DLLNOTFOUND);
}

TEST_F(module_test, the_factory_counts_objects_and_locks_of_its_own_library) {
  auto m = component();
  com::Ptr<com::IClassFactory> factory;
  ASSERT_EQ(m.get_class_object(kIds.calculator, com::IClassFactory::iid, factory.put_void()), com::S_OK);
  EXPECT_EQ(m.can_unload_now(), com::S_FALSE) << "the factory itself is alive";

  com::Ptr<ICalculator> calc;
  ASSERT_EQ(factory->CreateInstance(nullptr, ICalculator::iid, calc.put_void()), com::S_OK);
  com::Ptr<com::IUnknown> none;
  // A non-null outer object asks for aggregation, which the factory refuses.
  EXPECT_EQ(factory->CreateInstance(calc.get(), com::IUnknown::iid, none.put_void()), com::CLASS_E_NOAGGREGATION);
  // The calculator does not offer IClassFactory, and the out pointer stays null.
  EXPECT_EQ(factory->CreateInstance(nullptr, com::IClassFactory::iid, none.put_void()), com::E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // The lock keeps the module in use after both the factory and the calculator are released.
  ASSERT_EQ(factory->LockServer(true), com::S_OK);
  factory.reset();
  calc.reset();
  EXPECT_EQ(m.can_unload_now(), com::S_FALSE) << "locked";
  com::Ptr<com::IClassFactory> again;
  ASSERT_EQ(m.get_class_object(kIds.calculator, com::IClassFactory::iid, again.put_void()), com::S_OK);
  ASSERT_EQ(again->LockServer(false), com::S_OK);
  again.reset();
  // With the lock dropped and no objects or factories alive, the module reports that it can
  // unload.
  EXPECT_EQ(m.can_unload_now(), com::S_OK);
}

}  // namespace
