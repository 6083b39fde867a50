/*
 * Presents one reply, shared through reply_, either as text fields or as an array built from a
 * definite-length block, chosen by the shape that put_Mode sets. The text is split once and cached
 * in fields_. The block array is built on demand by block_array and cached in array_ until
 * get_Value moves it out or the shape changes. get_Count, get_Field and get_Value all branch on
 * the same shape. Failures are reported against IID_IFieldList.
 */
#include "ioutils/field_list.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "ioutils/block.h"
#include "ioutils/fields.h"
#include "report.h"

namespace ioutils {
namespace {

com::HRESULT fail(com::HRESULT hr, std::string text) { return report(hr, std::move(text), io::IID_IFieldList); }

}  // namespace

const FieldList::ModeRow* FieldList::find_mode(std::int32_t mode) {
  // Six modes map onto four shapes, and three of the modes share Text. put_Mode refuses any mode
  // that is not listed here.
  static constexpr std::array<ModeRow, 6> kModes{{
      {io::FieldMode::Block, Shape::WholeBlock},
      {io::FieldMode::Fields, Shape::Text},
      {io::FieldMode::Text, Shape::Text},
      {io::FieldMode::BlockData, Shape::BlockData},
      {io::FieldMode::WordBlock, Shape::BlockWords},
      {io::FieldMode::TextFields, Shape::Text},
  }};
  for (const auto& row : kModes)
    if (static_cast<std::int32_t>(row.mode) == mode) return &row;
  return nullptr;
}

FieldList::FieldList(std::shared_ptr<const Bytes> reply) : reply_(std::move(reply)) {}

// The view stays valid because this object keeps reply_ alive.
std::string_view FieldList::text() const {
  return trim_line_end({reinterpret_cast<const char*>(reply_->data()), reply_->size()});
}

const std::vector<std::string>& FieldList::fields() {
  // The split is done once; it is never redone because the reply does not change.
  if (!fields_) fields_ = split_fields(text());
  return *fields_;
}

com::Result<com::SafeArray> FieldList::make_block_array(Shape shape, std::string* why) const {
  using R = com::Result<com::SafeArray>;
  if (shape == Shape::WholeBlock) {
    // This never fails. A well-formed block loses its line end, and any other reply comes back
    // whole.
    auto block = parse_reply_block(*reply_);
    return com::SafeArray::bytes(block ? std::span(*reply_).first(block->size()) : std::span(*reply_));
  }
  auto block = parse_reply_block(*reply_, why);
  if (!block) return R::fail(block.hr());
  if (shape == Shape::BlockData) return com::SafeArray::bytes(block->data);
  const auto data = block->data;
  if (data.size() % 2 != 0) {
    *why = fmt::format("The WORD data block holds an odd number of bytes ({}).", data.size());
    return R::fail(com::IO_E_FAILED);
  }
  auto words = com::SafeArray::vector(com::VarType::I2, static_cast<std::uint32_t>(data.size() / 2));
  auto out = words.span<std::int16_t>();
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]));
  return words;
}

com::HRESULT FieldList::block_array(const com::SafeArray** array) {
  // A failed build leaves array_ empty, so the next call tries again and reports again.
  if (!array_) {
    std::string why;
    auto made = make_block_array(shape_, &why);
    if (!made) return fail(made.hr(), why);
    array_ = std::move(made).value();
  }
  *array = &*array_;
  return com::S_OK;
}

com::HRESULT FieldList::get_Value(com::Variant* value) {
  if (!value) return com::E_POINTER;
  if (shape_ == Shape::Text) {
    *value = com::Variant(std::string(text()));
    return com::S_OK;
  }
  const com::SafeArray* array = nullptr;
  if (auto hr = block_array(&array); com::failed(hr)) return hr;
  // The caller takes the array over (a waveform's is megabytes): it moves out and is built
  // again only if asked for again.
  *value = com::Variant(std::move(*array_));
  array_.reset();
  return com::S_OK;
}

com::HRESULT FieldList::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  if (shape_ == Shape::Text) {
    *count = static_cast<std::int32_t>(fields().size());
    return com::S_OK;
  }
  const com::SafeArray* array = nullptr;
  if (auto hr = block_array(&array); com::failed(hr)) return hr;
  *count = static_cast<std::int32_t>(array->size());
  return com::S_OK;
}

com::HRESULT FieldList::get_Field(std::int32_t index, com::Variant* field) {
  if (!field) return com::E_POINTER;
  std::size_t count = 0;
  const com::SafeArray* array = nullptr;
  if (shape_ == Shape::Text) {
    count = fields().size();
  } else {
    if (auto hr = block_array(&array); com::failed(hr)) return hr;
    count = array->size();
  }
  // Indexes start at 0 and are counted against either the text fields or the array elements.
  if (index < 0 || static_cast<std::size_t>(index) >= count)
    return fail(com::DISP_E_BADINDEX, fmt::format("Field index {} is out of range; the reply has {} fields.", index, count));
  // A null array means the Text shape, and fields() above has already filled fields_.
  if (!array) {
    *field = com::Variant((*fields_)[static_cast<std::size_t>(index)]);
    return com::S_OK;
  }
  auto element = array->get({index});
  if (!element) return element.hr();
  *field = std::move(element).value();
  return com::S_OK;
}

com::HRESULT FieldList::put_Mode(std::int32_t mode) {
  const ModeRow* row = find_mode(mode);
  if (!row) return fail(com::E_INVALIDARG, fmt::format("Field list mode {} is not supported.", mode));
  // A mode change within the same shape keeps the built array.
  if (row->shape != shape_) array_.reset();
  shape_ = row->shape;
  return com::S_OK;
}

}  // namespace ioutils
