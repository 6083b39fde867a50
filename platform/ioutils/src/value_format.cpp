/*
 * Turns a variant into the bytes a formatted write sends. Scalars become their text, with Bool as
 * "1" or "0" and Empty as nothing. A one-dimensional array of any type other than bytes becomes
 * its element texts joined by commas. A byte array is framed as a definite-length block. Null,
 * error and object values, and arrays of more than one dimension, fail with DISP_E_TYPEMISMATCH
 * and a reason in why.
 */
#include "ioutils/value_format.h"

#include <string>

#include "ioutils/block.h"

namespace ioutils {
namespace {

using Bytes = std::vector<std::uint8_t>;
using R = com::Result<Bytes>;

R mismatch(std::string* why, const char* what) {
  if (why) *why = std::string("A formatted write cannot send ") + what + ".";
  return R::fail(com::DISP_E_TYPEMISMATCH);
}

Bytes to_bytes(const std::string& s) { return {s.begin(), s.end()}; }

R format_scalar(const com::Variant& v, std::string* why) {
  using com::VarType;
  switch (v.type()) {
    case VarType::Empty:
      return Bytes{};
    case VarType::Bool:
      return to_bytes(*v.get_if<bool>() ? "1" : "0");
    case VarType::Null:
      return mismatch(why, "a null value");
    case VarType::Error:
      return mismatch(why, "an error value");
    case VarType::Dispatch:
    case VarType::Unknown:
      return mismatch(why, "an object");
    default:
      break;
  }
  auto text = v.to_text();
  if (!text) return mismatch(why, "this value type");
  return to_bytes(*text);
}

R format_list(const com::SafeArray& array, std::string* why) {
  Bytes out;
  for (std::size_t i = 0; i < array.size(); ++i) {
    // Indexing from the lower bound lets arrays that do not start at 0 format correctly.
    auto element = array.get({array.lower(0) + static_cast<std::int32_t>(i)});
    if (!element) return R::fail(element.hr());
    auto bytes = format_scalar(*element, why);
    // One element that cannot be formatted fails the whole list, with why already set by
    // format_scalar.
    if (!bytes) return bytes;
    // Commas go only between elements, so an array of true and false gives "1,0".
    if (i > 0) out.push_back(',');
    out.insert(out.end(), bytes->begin(), bytes->end());
  }
  return out;
}

}  // namespace

com::Result<std::vector<std::uint8_t>> format_value(const com::Variant& value, std::string* why) {
  const com::Variant& v = value.deref();
  const com::SafeArray* array = v.array_if();
  if (!array) return format_scalar(v, why);
  if (array->dims() != 1) return mismatch(why, "an array of more than one dimension");
  if (array->element_type() != com::VarType::UI1) return format_list(*array, why);
  // The bytes "hi" become "#12hi": one length digit, length 2, then the data.
  auto block = make_block(array->span<std::uint8_t>());
  if (!block) {
    if (why) *why = "The byte array is too long for a definite-length block.";
    return R::fail(block.hr());
  }
  return std::move(block).value();
}

}  // namespace ioutils
