/*
 * Turns a Variant into display text or JSON. value_text and value_lines dereference the value,
 * split an array into rows with elements, and join each row's scalars through scalar_text;
 * value_json recurses into the elements instead. An object is taken for a picture when it answers
 * IPicture and its width, height and bytes can all be read; otherwise it is shown as a plain
 * object.
 */
#include "value_text.h"

#include <cstdint>

#include <fmt/format.h>

#include "com/picture.h"

namespace zdx {

namespace {

// Width and height as get_Width and get_Height return them; bytes is the length of what get_Bytes
// returns.
struct PictureFacts {
  std::int32_t width = 0, height = 0;
  std::size_t bytes = 0;
};

std::optional<PictureFacts> picture_of(const com::Variant& value) {
  auto unknown = value.to_unknown();
  // Not a picture when the value holds no interface or a null one.
  if (!unknown || !*unknown) return std::nullopt;
  auto picture = unknown->query<com::IPicture>();
  if (!picture) return std::nullopt;
  PictureFacts facts;
  std::vector<std::uint8_t> bytes;
  // If any of the three reads fails, the object is treated as no picture.
  if (com::failed(picture->get_Width(&facts.width)) || com::failed(picture->get_Height(&facts.height)) ||
      com::failed(picture->get_Bytes(&bytes)))
    return std::nullopt;
  facts.bytes = bytes.size();
  return facts;
}

std::string scalar_text(const com::Variant& v) {
  // Doubles use number_text; floats are formatted as floats, so 0.1f prints "0.1" rather than its
  // widened double.
  if (const auto* d = v.get_if<double>()) return number_text(*d);
  if (const auto* f = v.get_if<float>()) return fmt::format("{}", *f);
  if (v.is_empty()) return "";
  if (v.is_null()) return "Null";
  if (v.type() == com::VarType::Dispatch || v.type() == com::VarType::Unknown) {
    if (auto picture = picture_of(v))
      return fmt::format("(picture: enhanced metafile, {} x {} HIMETRIC, {} bytes)", picture->width, picture->height,
                         picture->bytes);
    return "(object)";
  }
  // Everything else goes through to_text; a value that cannot convert is shown as its HRESULT in
  // eight hex digits.
  auto text = v.to_text();
  return text ? *text : fmt::format("(error 0x{:08X})", static_cast<std::uint32_t>(text.hr()));
}

// Every element of a one-dimensional array, or of one row of a table.
std::vector<com::Variant> elements(const com::SafeArray& array, std::int32_t row) {
  std::vector<com::Variant> out;
  // For a one-dimensional array row is ignored; in a table dimension 0 is the row and dimension 1
  // the column. Elements that cannot be read are skipped, so a row may come out shorter.
  if (array.dims() == 1) {
    for (std::int32_t i = array.lower(0); i <= array.upper(0); ++i)
      if (auto e = array.get({i})) out.push_back(std::move(*e));
    return out;
  }
  for (std::int32_t c = array.lower(1); c <= array.upper(1); ++c)
    if (auto e = array.get({row, c})) out.push_back(std::move(*e));
  return out;
}

// Puts ", " between the rendered elements.
std::string joined(const std::vector<com::Variant>& values) {
  std::string text;
  for (const auto& v : values) {
    if (!text.empty()) text += ", ";
    text += scalar_text(v);
  }
  return text;
}

}  // namespace

std::string number_text(double value) { return fmt::format("{}", value); }

std::string value_text(const com::Variant& value) {
  const auto& v = value.deref();
  const auto* array = v.array_if();
  if (!array) return scalar_text(v);
  // A one-dimensional array has no rows, so 0 is passed and unused.
  if (array->dims() == 1) return joined(elements(*array, 0));
  std::string text;
  // Rows are separated by "; ", so a table {{1,2},{3,4}} reads "1, 2; 3, 4".
  for (std::int32_t r = array->lower(0); r <= array->upper(0); ++r) {
    if (!text.empty()) text += "; ";
    text += joined(elements(*array, r));
  }
  return text;
}

std::vector<std::string> value_lines(std::string_view name, const com::Variant& value) {
  const auto& v = value.deref();
  const auto* array = v.array_if();
  // Scalars and one-dimensional arrays stay on one "Name: value" line.
  if (!array || array->dims() != 2) return {fmt::format("{}: {}", name, value_text(v))};
  std::vector<std::string> lines{fmt::format("{}:", name)};
  // Each row is indented two spaces below the "Name:" line.
  for (std::int32_t r = array->lower(0); r <= array->upper(0); ++r) lines.push_back("  " + joined(elements(*array, r)));
  return lines;
}

nlohmann::ordered_json value_json(const com::Variant& value) {
  const auto& v = value.deref();
  if (const auto* array = v.array_if()) {
    auto list = nlohmann::ordered_json::array();
    if (array->dims() == 1) {
      // Each element goes through value_json again, which dereferences it and handles nested
      // arrays.
      for (const auto& e : elements(*array, 0)) list.push_back(value_json(e));
      return list;
    }
    for (std::int32_t r = array->lower(0); r <= array->upper(0); ++r) {
      auto row = nlohmann::ordered_json::array();
      for (const auto& e : elements(*array, r)) row.push_back(value_json(e));
      list.push_back(std::move(row));
    }
    return list;
  }
  // Arrays were handled above; empty and null both become JSON null, and bool is tested before the
  // numeric types.
  if (v.is_empty() || v.is_null()) return nullptr;
  if (const auto* b = v.get_if<bool>()) return *b;
  if (const auto* d = v.get_if<double>()) return *d;
  if (const auto* f = v.get_if<float>()) return *f;
  if (const auto* i = v.get_if<std::int32_t>()) return *i;
  if (const auto* s = v.get_if<std::int16_t>()) return *s;
  if (const auto* u = v.get_if<std::uint8_t>()) return *u;
  if (v.type() == com::VarType::Dispatch || v.type() == com::VarType::Unknown) {
    if (auto picture = picture_of(v))
      return {{"picture", "enhanced metafile"},
              {"width", picture->width},
              {"height", picture->height},
              {"bytes", picture->bytes}};
    return {{"object", true}};
  }
  // Any other value, such as text, becomes a JSON string holding scalar_text's rendering.
  return scalar_text(v);
}

}  // namespace zdx
