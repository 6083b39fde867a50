// FieldList: the views of one response that the server reads, selected by mode.
//
//   mode 1   value: the reply as bytes, cut to its definite-length block when it holds a
//            complete one (else the bytes as they arrived, for the caller to judge);
//            fields: those bytes
//   mode 2   value: the reply as text without its line end; fields: its comma-separated
//            fields (see split_fields: quotes removed)
//   mode 5   as mode 2; the server takes the whole text
//   mode 6   value and fields: the block's data bytes, header removed
//   mode 7   value and fields: the block's data as big-endian signed 16-bit values
//   mode 11  as mode 2 (the initial mode)
//
// In modes 6 and 7 a reply that is not exactly one complete block (a line end may
// follow) fails with IO_E_FAILED and a description, as does an odd byte count in mode 7.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/ireadobject.h"
#include "ioutils/dispatch_stub.h"

namespace ioutils {

using Bytes = std::vector<std::uint8_t>;

class FieldList : public DispatchStub<com::Object<io::IFieldList>> {
 public:
  explicit FieldList(std::shared_ptr<const Bytes> reply);

  com::HRESULT get_Value(com::Variant* value) override;
  com::HRESULT get_Field(std::int32_t index, com::Variant* field) override;
  com::HRESULT get_Count(std::int32_t* count) override;
  com::HRESULT put_Mode(std::int32_t mode) override;

 private:
  enum class Shape { WholeBlock, Text, BlockData, BlockWords };
  struct ModeRow {
    io::FieldMode mode;
    Shape shape;
  };
  static const ModeRow* find_mode(std::int32_t mode);

  std::string_view text() const;
  const std::vector<std::string>& fields();
  // The array form of the block shapes, built once per mode.
  com::HRESULT block_array(const com::SafeArray** array);
  com::Result<com::SafeArray> make_block_array(Shape shape, std::string* why) const;

  std::shared_ptr<const Bytes> reply_;
  Shape shape_ = Shape::Text;
  std::optional<std::vector<std::string>> fields_;
  std::optional<com::SafeArray> array_;
};

}  // namespace ioutils
