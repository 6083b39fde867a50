// The slot order of the I/O interfaces is the binary contract with components built
// elsewhere; these tests pin every named operation to its slot and every id to its value.
#include "gpib/io.h"

#include <cstddef>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

namespace {

// The vtable slot a pointer to a virtual member designates, as the Itanium C++ ABI (g++
// and clang on Linux) encodes it: 1 + the byte offset into the table.
template <class M>
std::ptrdiff_t slot_of(M member) {
  // Under this ABI a pointer to a member function is two words: the first is 1 + the table byte
  // offset for a virtual member, the second the this adjustment. Any other layout stops the build
  // here.
  static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t raw[2];
  // The representation is read by copying bytes, not by casting the member pointer.
  std::memcpy(raw, &member, sizeof raw);
  // On a 64-bit target a raw word of 57 gives (57 - 1) / 8 = slot 7.
  return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Pairs the measured slot with the expected one; name labels a mismatch.
struct Slot {
  std::ptrdiff_t actual;
  std::ptrdiff_t expected;
  const char* name;
};

void expect_slots(std::initializer_list<Slot> slots) {
  // Every pair is checked and each mismatch is reported on its own, so one run shows all slots
  // that moved.
  for (const auto& s : slots) EXPECT_EQ(s.actual, s.expected) << s.name;
}

// Stringizes the member name for the message; m must name a single virtual member of I, or &I::m
// does not resolve.
#define SLOT(I, m, n) Slot{slot_of(&I::m), n, #m}

}  // namespace

TEST(io_contract_test, iio_chain_holds_every_operation_in_its_slot) {
  using I = io::IIOGpib;
  // Only the listed slots are pinned; the slots between them are not checked here.
  expect_slots({SLOT(I, QueryInterface, 0), SLOT(I, Invoke, 6), SLOT(I, get_Vendor, 7),
                SLOT(I, get_ProgID, 10), SLOT(I, put_LogInterface, 11), SLOT(I, put_InstanceName, 14),
                SLOT(I, CanConnect, 15), SLOT(I, Connect, 17), SLOT(I, get_ConnectionName, 18),
                SLOT(I, Reserved19, 19), SLOT(I, Reserved20, 20), SLOT(I, ReadValue, 21),
                SLOT(I, FindResources, 22), SLOT(I, get_Initializer, 23), SLOT(I, WriteValue, 25),
                SLOT(I, get_ReadObject, 26), SLOT(I, ReadBytes, 29), SLOT(I, put_ReadTerminator, 31),
                SLOT(I, QueryValue, 32), SLOT(I, put_Timeout, 34), SLOT(I, get_WriteObject, 35),
                SLOT(I, WriteBytes, 36), SLOT(I, get_AttentionStatus, 39), SLOT(I, Reserved40, 40),
                SLOT(I, put_AutoCheckErrors, 42), SLOT(I, get_BoardNumber, 43), SLOT(I, TriggerDevices, 45),
                SLOT(I, Reserved46, 46), SLOT(I, DisableSrqEvents, 47), SLOT(I, FlushServiceRequests, 49),
                SLOT(I, EnableSrqEvents, 51), SLOT(I, BusControl, 53), SLOT(I, BusStatus, 54),
                SLOT(I, Reserved55, 55), SLOT(I, GoToLocal, 56), SLOT(I, PassControl, 58),
                SLOT(I, put_PrimaryAddress, 60), SLOT(I, RemoteEnable, 61), SLOT(I, put_RemoteEnableState, 63),
                SLOT(I, put_SecondaryAddress, 65), SLOT(I, SendCommandBytes, 66), SLOT(I, ReadStatusByte, 67),
                SLOT(I, put_T1Delay, 69), SLOT(I, Trigger, 70), SLOT(I, Reserved71, 71),
                SLOT(I, WaitForServiceRequest, 72)});
}

TEST(io_contract_test, helper_interfaces_hold_their_numbered_operations) {
  // In each helper interface the first own operation sits at slot 7, directly after the seven
  // inherited slots 0 to 6 that end with Invoke, as the chain test shows.
  expect_slots({SLOT(io::IInitialize, Close, 7), SLOT(io::IInitialize, SaveProperties, 11),
                SLOT(io::IWrite, SetCommand, 7), SLOT(io::IWrite, Write, 10), SLOT(io::IWrite, SetArgument, 11),
                SLOT(io::IWrite, putref_IO, 14), SLOT(io::IReadObject, get_Value, 7),
                SLOT(io::IReadObject, get_FieldList, 8), SLOT(io::IReadObject, SetData, 9),
                SLOT(io::IFieldList, get_Value, 7), SLOT(io::IFieldList, get_Field, 8),
                SLOT(io::IFieldList, get_Count, 11), SLOT(io::IFieldList, put_Mode, 13),
                SLOT(io::QorUtilsObject, FormattedWrite, 7), SLOT(io::QorUtilsObject, FormattedRead, 8),
                SLOT(io::QorIOManager, CreateIO, 7)});
}

TEST(io_contract_test, chain_answers_each_identifier_through_its_base) {
  // These base checks fail the build, not the test, when the chain changes.
  static_assert(std::is_same_v<io::IIOGpib::base, io::IIOControl>);
  static_assert(std::is_same_v<io::IIOControl::base, io::IIO>);
  static_assert(std::is_same_v<io::IIO::base, com::IDispatch>);
  EXPECT_EQ(io::IIO::iid.to_string(), "{AFF8D8EE-CE0D-11D3-98BB-00108301CB39}");
  EXPECT_EQ(io::IIOGpib::iid.to_string(), "{AFF8D8EF-CE0D-11D3-98BB-00108301CB39}");
  // The error values are compared as unsigned patterns cast to HRESULT, so the sign bit is part of
  // the contract.
  EXPECT_EQ(io::kErrFailed, static_cast<com::HRESULT>(0x80040500u));
  EXPECT_EQ(io::kErrFindExpression, static_cast<com::HRESULT>(0x80040503u));
}

TEST(io_contract_test, persisted_properties_have_distinct_names_and_dispids) {
  std::set<std::string_view> names;
  std::set<com::DispId> ids;
  // Sets drop duplicates, so a set is only as large as the table when every name, and every
  // dispid, appears once.
  for (const auto& p : io::kPersistedProperties) {
    names.insert(p.name);
    ids.insert(p.dispid);
  }
  EXPECT_EQ(names.size(), io::kPersistedProperties.size());
  EXPECT_EQ(ids.size(), io::kPersistedProperties.size());
  // The ends of the table are pinned as well, so a property added before the first or after the
  // last is caught.
  EXPECT_EQ(io::kPersistedProperties.front().dispid, 5);
  EXPECT_EQ(io::kPersistedProperties.back().dispid, 224);
}
