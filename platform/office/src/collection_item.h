// The Item of the host's collections (add-ins, command bars, templates, documents): a text
// index is a name, compared without regard to case; any other index is a 1-based position.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace office {

// Hands out one reference to object through out.
template <class I, class T>
com::HRESULT hand_out(T* object, I** out) {
  if (!out) return com::E_POINTER;
  object->AddRef();
  *out = object;
  return com::S_OK;
}

// The member of items that index names, handed out through out; DISP_E_BADINDEX naming
// what is looked for when there is none. name_of gives a member's name; without one, the
// collection is addressed by position only.
template <class I, class Range, class NameOf>
com::HRESULT item_at(I** out, const Range& items, const com::Variant& index, std::string_view what, NameOf name_of) {
  if (!out) return com::E_POINTER;
  *out = nullptr;
  const com::Variant& value = index.deref();
  std::size_t count = 0;
  for (const auto& item : items) (void)item, ++count;
  if (const std::string* name = value.text_if(); name && !std::is_null_pointer_v<NameOf>) {
    if constexpr (!std::is_null_pointer_v<NameOf>)
      for (const auto& item : items)
        if (com::ascii::equals_nocase(name_of(*item), *name)) return hand_out(&*item, out);
    return com::report_error(com::DISP_E_BADINDEX, fmt::format("there is no {} \"{}\"", what, *name), "office");
  }
  auto position = value.to_i4();
  if (!position)
    return com::report_error(position.hr(),
                             fmt::format("a {} is addressed by its position{}", what,
                                         std::is_null_pointer_v<NameOf> ? ", a number" : " or its name"),
                             "office");
  std::int32_t n = 0;
  for (const auto& item : items)
    if (++n == *position) return hand_out(&*item, out);
  return com::report_error(com::DISP_E_BADINDEX, fmt::format("there is no {} {}; there are {}", what, *position, count),
                           "office");
}

}  // namespace office
