// What each control library brings to its resource agent: its resource category, its help
// file, its own string table and the form of the agent it carries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace resources {

struct StringResource {
  std::int32_t id;
  std::string_view text;
};

// The toolbar control library carries the agent described as current; the
// repeated-measurement library an earlier one that never changes fonts.
enum class AgentForm { Current, Earlier };

struct ResourceLibrary {
  std::string_view category;
  std::string_view help_file;
  std::span<const StringResource> strings;
  AgentForm agent_form;

  std::optional<std::string_view> string(std::int32_t id) const;
};

// The toolbar control library (OrmelinZDX).
const ResourceLibrary& toolbar_library();
// The repeated-measurement control library (QorRepeatedMeasure).
const ResourceLibrary& repeat_measure_library();

}  // namespace resources
