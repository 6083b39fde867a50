// The operations of the component as its error information names them: the help context
// of each and the interface that introduces it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "com/guid.h"
#include "io/io_ids.h"

namespace gpib {

// Each operation's value is its row index in kOperations. Count stays last and sizes the table, so
// a new operation goes just before Count, with its row at the same position in the table.
enum class Op : std::uint8_t {
  Create, Property, Reserved, ReservedControl, ReservedGpib, NegativeLength, Clear, Connect, ReadValue, FindResources, Initializer,
  WriteValue, ReadObject, ReadBytes, QueryValue, WriteObject, WriteBytes, WriteProperty, AttentionStatus,
  BoardNumber, PrimaryAddress, SecondaryAddress, T1Delay, TriggerDevices, DisableSrqEvents,
  FlushServiceRequests, EnableSrqEvents, BusControl, BusStatus, GoToLocal, LocalLockout, PassControl,
  RemoteEnable, RemoteStatus, GpibProperty, SendCommandBytes, ReadStatusByte, Trigger,
  WaitForServiceRequest, Initialize, InitializeProperties, Count
};

// iid names the interface under whose error information the failure is published. The generic
// property rows carry help context 0.
struct OperationInfo {
  Op op;
  std::uint32_t help_context;
  com::Guid iid;
};

// Rows follow enum order. Several operations share an interface, and the three reserved rows
// differ only in their interface.
inline constexpr std::array<OperationInfo, static_cast<std::size_t>(Op::Count)> kOperations{{
    {Op::Create, 3, io::IID_IIO},
    {Op::Property, 0, io::IID_IIO},
    {Op::Reserved, 2, io::IID_IIO},
    {Op::ReservedControl, 2, io::IID_IIOControl},
    {Op::ReservedGpib, 2, io::IID_IIOGpib},
    {Op::NegativeLength, 1, io::IID_IIO},
    {Op::Clear, 35, io::IID_IIO},
    {Op::Connect, 40, io::IID_IIO},
    {Op::ReadValue, 44, io::IID_IIO},
    {Op::FindResources, 107, io::IID_IIO},
    {Op::Initializer, 46, io::IID_IIO},
    {Op::WriteValue, 50, io::IID_IIO},
    {Op::ReadObject, 52, io::IID_IIO},
    {Op::ReadBytes, 53, io::IID_IIO},
    {Op::QueryValue, 51, io::IID_IIO},
    {Op::WriteObject, 58, io::IID_IIO},
    {Op::WriteBytes, 59, io::IID_IIOControl},
    {Op::WriteProperty, 0, io::IID_IIOControl},
    {Op::AttentionStatus, 5, io::IID_IIOControl},
    {Op::BoardNumber, 7, io::IID_IIOGpib},
    {Op::PrimaryAddress, 8, io::IID_IIOGpib},
    {Op::SecondaryAddress, 10, io::IID_IIOGpib},
    {Op::T1Delay, 74, io::IID_IIOGpib},
    {Op::TriggerDevices, 122, io::IID_IIOGpib},
    {Op::DisableSrqEvents, 129, io::IID_IIOGpib},
    {Op::FlushServiceRequests, 153, io::IID_IIOGpib},
    {Op::EnableSrqEvents, 131, io::IID_IIOGpib},
    {Op::BusControl, 97, io::IID_IIOGpib},
    {Op::BusStatus, 109, io::IID_IIOGpib},
    {Op::GoToLocal, 134, io::IID_IIOGpib},
    {Op::LocalLockout, 135, io::IID_IIOGpib},
    {Op::PassControl, 136, io::IID_IIOGpib},
    {Op::RemoteEnable, 137, io::IID_IIOGpib},
    {Op::RemoteStatus, 9, io::IID_IIOGpib},
    {Op::GpibProperty, 0, io::IID_IIOGpib},
    {Op::SendCommandBytes, 138, io::IID_IIOGpib},
    {Op::ReadStatusByte, 139, io::IID_IIOGpib},
    {Op::Trigger, 140, io::IID_IIOGpib},
    {Op::WaitForServiceRequest, 141, io::IID_IIOGpib},
    {Op::Initialize, 92, io::IID_IInitialize},
    {Op::InitializeProperties, 0, io::IID_IInitialize},
}};

// A direct index with no search, so it is right only while the rows keep enum order. Count itself
// has no row and must not be passed.
constexpr const OperationInfo& operation_info(Op op) { return kOperations[static_cast<std::size_t>(op)]; }

// Every row sits at the index of its operation.
consteval bool operations_in_order() {
  // Compares each row's op with its position. A row that is moved or left out shifts every later
  // row and fails this check.
  for (std::size_t i = 0; i < kOperations.size(); ++i)
    if (static_cast<std::size_t>(kOperations[i].op) != i) return false;
  return true;
}
// A table that drifts from the enum stops the build instead of publishing the wrong help context
// at run time.
static_assert(operations_in_order());

}  // namespace gpib
