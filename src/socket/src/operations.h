// The operations of the socket component as its error information names them: the help
// context of each and the interface that introduces it.
#pragma once

#include <array>
#include <cstdint>

#include "io/io_ids.h"
#include "ioutils/component_report.h"

namespace iosocket {

// Each value is an index into kOperations, and Count, kept last, sizes that table. A new operation
// goes before Count, with its row at the same position.
enum class Op : std::uint8_t {
  Create, Property, Reserved, ReservedControl, ReservedGpib, NegativeLength, Clear, Connect, ReadValue,
  FindResources, Initializer, WriteValue, ReadObject, ReadBytes, QueryValue, WriteObject, WriteBytes,
  ControlProperty, GpibOnly, Trigger, Initialize, InitializeProperties, Count
};

struct OperationInfo {
  Op op;
  ioutils::OperationHelp help;
};

// Each row pairs a help context number with the interface whose error information carries it. Rows
// may share a number under different interfaces, e.g. 2 under IIO, IIOControl and IIOGpib.
inline constexpr std::array<OperationInfo, static_cast<std::size_t>(Op::Count)> kOperations{{
    {Op::Create, {3, io::IID_IIO}},
    {Op::Property, {0, io::IID_IIO}},
    {Op::Reserved, {2, io::IID_IIO}},
    {Op::ReservedControl, {2, io::IID_IIOControl}},
    {Op::ReservedGpib, {2, io::IID_IIOGpib}},
    {Op::NegativeLength, {1, io::IID_IIO}},
    {Op::Clear, {35, io::IID_IIO}},
    {Op::Connect, {40, io::IID_IIO}},
    {Op::ReadValue, {44, io::IID_IIO}},
    {Op::FindResources, {107, io::IID_IIO}},
    {Op::Initializer, {46, io::IID_IIO}},
    {Op::WriteValue, {50, io::IID_IIO}},
    {Op::ReadObject, {52, io::IID_IIO}},
    {Op::ReadBytes, {53, io::IID_IIO}},
    {Op::QueryValue, {51, io::IID_IIO}},
    {Op::WriteObject, {58, io::IID_IIO}},
    {Op::WriteBytes, {59, io::IID_IIOControl}},
    {Op::ControlProperty, {0, io::IID_IIOControl}},
    {Op::GpibOnly, {0, io::IID_IIOGpib}},
    {Op::Trigger, {140, io::IID_IIOGpib}},
    {Op::Initialize, {92, io::IID_IInitialize}},
    {Op::InitializeProperties, {0, io::IID_IInitialize}},
}};

// Every row sits at the index of its operation.
consteval bool operations_in_order() {
  for (std::size_t i = 0; i < kOperations.size(); ++i)
    if (static_cast<std::size_t>(kOperations[i].op) != i) return false;
  return true;
}
// Stops the build if a row is out of place. A row left out at the end is filled with Op::Create
// and fails the check too.
static_assert(operations_in_order());

}  // namespace iosocket
