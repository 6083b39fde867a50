// The slot order of the I/O interfaces is the binary contract with components built
// elsewhere; these tests pin every named operation to its slot and every id to its value.
#include "io/io.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The vtable slot a pointer to a virtual member designates, as the Itanium C++ ABI (g++
// and clang on Linux) encodes it: 1 + the byte offset into the table.
template <class M>
std::ptrdiff_t slot_of(M member) {
  // Under that ABI a pointer to a member function is two words, the entry and the this adjustment;
  // any other size means another encoding, so the build stops here rather than reading the wrong
  // bytes.
  static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t raw[2];
  // The representation is copied out byte for byte, because the pointer to member cannot be cast
  // to integers.
  std::memcpy(raw, &member, sizeof raw);
  // For a virtual member the first word is 1 plus the byte offset of its entry, so on a 64-bit
  // build slot 7 gives raw[0] = 57 and (57 - 1) / 8 = 7, and slot 0 gives raw[0] = 1 and 0.
  return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One check: the slot measured through the pointer to member, the slot the contract fixes, and the
// member's name to label a mismatch.
struct Slot {
  std::ptrdiff_t actual;
  std::ptrdiff_t expected;
  const char* name;
};

// EXPECT rather than ASSERT, so one run reports every misplaced member, each tagged with its name.
void expect_slots(std::initializer_list<Slot> slots) {
  for (const auto& s : slots) EXPECT_EQ(s.actual, s.expected) << s.name;
}

// &I::m names the member as seen through I, so an inherited one is measured in the table of I; #m
// turns the member's name into the label.
#define SLOT(I, m, n) Slot{slot_of(&I::m), n, #m}

}  // namespace

// The most derived interface is used, so one table covers the IDispatch base and the whole chain
// through IIO and IIOControl.
TEST(io_contract_test, iio_chain_holds_every_operation_in_its_slot) {
  // Slots 7 to 72 each named once, reserved ones included, so that any insertion, removal
  // or swap shows here.
  using I = io::IIOGpib;
  // Slots 0 to 6 come from the IUnknown and IDispatch bases; checking some of them catches a base
  // that grew or shrank and so shifted every slot after it.
  expect_slots({SLOT(I, QueryInterface, 0), SLOT(I, Release, 2), SLOT(I, GetTypeInfoCount, 3),
                SLOT(I, Invoke, 6), SLOT(I, get_Vendor, 7), SLOT(I, get_Description, 8),
                SLOT(I, get_Version, 9), SLOT(I, get_ProgID, 10), SLOT(I, put_LogInterface, 11),
                SLOT(I, get_LogInterface, 12), SLOT(I, get_InstanceName, 13), SLOT(I, put_InstanceName, 14),
                SLOT(I, CanConnect, 15), SLOT(I, Clear, 16), SLOT(I, Connect, 17),
                SLOT(I, get_ConnectionName, 18), SLOT(I, Reserved19, 19), SLOT(I, Reserved20, 20),
                SLOT(I, ReadValue, 21), SLOT(I, FindResources, 22), SLOT(I, get_Initializer, 23),
                SLOT(I, get_InterfaceType, 24), SLOT(I, WriteValue, 25), SLOT(I, get_ReadObject, 26),
                SLOT(I, get_BufferSize, 27), SLOT(I, put_BufferSize, 28), SLOT(I, ReadBytes, 29),
                SLOT(I, get_ReadTerminator, 30), SLOT(I, put_ReadTerminator, 31), SLOT(I, QueryValue, 32),
                SLOT(I, get_Timeout, 33), SLOT(I, put_Timeout, 34), SLOT(I, get_WriteObject, 35),
                SLOT(I, WriteBytes, 36), SLOT(I, get_WriteTerminator, 37), SLOT(I, put_WriteTerminator, 38),
                SLOT(I, get_AttentionStatus, 39), SLOT(I, Reserved40, 40), SLOT(I, get_AutoCheckErrors, 41),
                SLOT(I, put_AutoCheckErrors, 42), SLOT(I, get_BoardNumber, 43), SLOT(I, put_BoardNumber, 44),
                SLOT(I, TriggerDevices, 45), SLOT(I, Reserved46, 46), SLOT(I, DisableSrqEvents, 47),
                SLOT(I, Reserved48, 48), SLOT(I, FlushServiceRequests, 49), SLOT(I, Reserved50, 50),
                SLOT(I, EnableSrqEvents, 51), SLOT(I, Reserved52, 52), SLOT(I, BusControl, 53),
                SLOT(I, BusStatus, 54), SLOT(I, Reserved55, 55), SLOT(I, GoToLocal, 56),
                SLOT(I, LocalLockout, 57), SLOT(I, PassControl, 58), SLOT(I, get_PrimaryAddress, 59),
                SLOT(I, put_PrimaryAddress, 60), SLOT(I, RemoteEnable, 61), SLOT(I, get_RemoteStatus, 62),
                SLOT(I, put_RemoteEnableState, 63), SLOT(I, get_SecondaryAddress, 64),
                SLOT(I, put_SecondaryAddress, 65), SLOT(I, SendCommandBytes, 66), SLOT(I, ReadStatusByte, 67),
                SLOT(I, get_T1Delay, 68), SLOT(I, put_T1Delay, 69), SLOT(I, Trigger, 70),
                SLOT(I, Reserved71, 71), SLOT(I, WaitForServiceRequest, 72)});
}

TEST(io_contract_test, helper_interfaces_hold_their_numbered_operations) {
  // Only the named operations are listed; the reserved slots between them are still pinned,
  // because Write at 10 can only stay there with exactly two slots after SetCommand at 7.
  expect_slots({SLOT(io::IInitialize, Close, 7), SLOT(io::IInitialize, GetProperties, 8),
                SLOT(io::IInitialize, Initialize, 9), SLOT(io::IInitialize, LoadProperties, 10),
                SLOT(io::IInitialize, SaveProperties, 11),
                SLOT(io::IWrite, SetCommand, 7), SLOT(io::IWrite, Write, 10), SLOT(io::IWrite, SetArgument, 11),
                SLOT(io::IWrite, putref_IO, 14), SLOT(io::IReadObject, get_Value, 7),
                SLOT(io::IReadObject, get_FieldList, 8), SLOT(io::IReadObject, SetData, 9),
                SLOT(io::IFieldList, get_Value, 7), SLOT(io::IFieldList, get_Field, 8),
                SLOT(io::IFieldList, get_Count, 11), SLOT(io::IFieldList, put_Mode, 13),
                SLOT(io::QorUtilsObject, FormattedWrite, 7), SLOT(io::QorUtilsObject, FormattedRead, 8),
                SLOT(io::QorIOManager, CreateIO, 7)});
}

TEST(io_contract_test, chain_answers_each_identifier_through_its_base) {
  // These are checked when the test compiles, so a broken chain fails the build, not the run; they
  // pin IIOGpib, IIOControl, IIO and IDispatch as one line of bases.
  static_assert(std::is_same_v<io::IIOGpib::base, io::IIOControl>);
  static_assert(std::is_same_v<io::IIOControl::base, io::IIO>);
  static_assert(std::is_same_v<io::IIO::base, com::IDispatch>);
}

TEST(io_contract_test, every_identifier_and_error_code_has_its_value) {
  struct Id {
    com::Guid guid;
    const char* text;
  };
  // Each id is compared in its text form, so a mistake in parsing the literal or in printing it
  // shows just as a changed value does.
  const Id ids[] = {
      {io::IID_IIO, "{AFF8D8EE-CE0D-11D3-98BB-00108301CB39}"},
      {io::IID_IIOControl, "{AFF8D8FC-CE0D-11D3-98BB-00108301CB39}"},
      {io::IID_IIOGpib, "{AFF8D8EF-CE0D-11D3-98BB-00108301CB39}"},
      {io::DIID_IIOEvents, "{AFF8D8F4-CE0D-11D3-98BB-00108301CB39}"},
      {io::DIID_IIOEvents2, "{AFF8D8FE-CE0D-11D3-98BB-00108301CB39}"},
      {io::IID_IInitialize, "{AFF8D8FD-CE0D-11D3-98BB-00108301CB39}"},
      {io::IID_IWrite, "{AFF8D8ED-CE0D-11D3-98BB-00108301CB39}"},
      {io::CLSID_Write, "{AFF8D8E0-CE0D-11D3-98BB-00108301CB39}"},
      {io::IID_IReadObject, "{AFF8D8EC-CE0D-11D3-98BB-00108301CB39}"},
      {io::CLSID_ReadObject, "{AFF8D8DF-CE0D-11D3-98BB-00108301CB39}"},
      {io::IID_QorUtilsObject, "{AFF8D8F9-CE0D-11D3-98BB-00108301CB39}"},
      {io::CLSID_QorUtilsObject, "{AFF8D8E2-CE0D-11D3-98BB-00108301CB39}"},
      {io::CLSID_QorIOManager, "{AFF8D8E1-CE0D-11D3-98BB-00108301CB39}"},
      {io::IID_QorIOManager, "{AFF8D8F8-CE0D-11D3-98BB-00108301CB39}"},
      {io::CATID_IOComponents, "{AFF8D8D7-CE0D-11D3-98BB-00108301CB39}"},
  };
  for (const auto& id : ids) EXPECT_EQ(id.guid.to_string(), id.text);
  // Each interface's iid member must be the same id as its named constant, since the member is the
  // one a lookup by type reads.
  EXPECT_EQ(io::IIO::iid, io::IID_IIO);
  EXPECT_EQ(io::IIOControl::iid, io::IID_IIOControl);
  EXPECT_EQ(io::IIOGpib::iid, io::IID_IIOGpib);
  EXPECT_EQ(io::IInitialize::iid, io::IID_IInitialize);
  EXPECT_EQ(io::IWrite::iid, io::IID_IWrite);
  EXPECT_EQ(io::IReadObject::iid, io::IID_IReadObject);
  EXPECT_EQ(io::QorUtilsObject::iid, io::IID_QorUtilsObject);
  EXPECT_EQ(io::QorIOManager::iid, io::IID_QorIOManager);
  // The names and help file are texts shared with components built elsewhere, so their exact
  // spelling is pinned.
  EXPECT_EQ(io::kIOComponentsCategory, "ActiveX I/O for Instruments");
  EXPECT_EQ(io::kQorNI488ProgID, "QorIONI488.GPIB");
  EXPECT_EQ(io::kHelpFile, "QorIOUtils.hlp");

  // The results are written as unsigned hex and cast, so the test states the exact bit pattern of
  // each error code.
  EXPECT_EQ(io::kErrFailed, static_cast<com::HRESULT>(0x80040500u));
  EXPECT_EQ(io::kErrTimeout, static_cast<com::HRESULT>(0x80040501u));
  EXPECT_EQ(io::kErrEventStatus, static_cast<com::HRESULT>(0x80040502u));
  EXPECT_EQ(io::kErrFindExpression, static_cast<com::HRESULT>(0x80040503u));
}

TEST(io_contract_test, persisted_properties_are_listed_in_dispid_order) {
  // The names and numbers are written out literally instead of taken from the DISPID constants, so
  // a changed constant or a reordered row fails here.
  const std::pair<std::string_view, com::DispId> expected[] = {
      {"LogInterface", 5},       {"InstanceName", 6},      {"BufferSize", 113},   {"ReadTerminator", 115},
      {"Timeout", 116},          {"WriteTerminator", 119}, {"AutoCheckErrors", 202}, {"BoardNumber", 203},
      {"PrimaryAddress", 218},   {"SecondaryAddress", 221}, {"T1Delay", 224},
  };
  // ASSERT stops the test on a size mismatch, so the loop never indexes past the end of either
  // array.
  ASSERT_EQ(io::kPersistedProperties.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // Each failure is tagged with its index, which is also the position in the property-bag order.
    EXPECT_EQ(io::kPersistedProperties[i].name, expected[i].first) << i;
    EXPECT_EQ(io::kPersistedProperties[i].dispid, expected[i].second) << i;
  }
}
