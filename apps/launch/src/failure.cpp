#include "launch/failure.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "com/quoted_text.h"

namespace launch {

namespace {

// Layers are joined by line feeds; a layer that ends in one adds no empty line.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

// Descriptions quote what instruments, components and users sent; whatever a layer did not
// escape itself must not reach a terminal raw.
Failure::Failure(com::HRESULT hr, std::vector<std::string> lines)
    : std::runtime_error("failure"), hr_(hr), lines_(std::move(lines)) {
  for (auto& line : lines_) line = com::EscapedText(line);
}

Failure Failure::from_error_info(com::HRESULT hr) {
  auto info = com::take_error_info();
  auto lines = info ? split_lines(info->description) : std::vector<std::string>{};
  if (lines.empty()) lines.push_back(com::hresult_text(hr));
  return Failure(hr, std::move(lines));
}

std::string Failure::code() const { return fmt::format("0x{:08X}", static_cast<std::uint32_t>(hr_)); }

bool Failure::mentions(std::string_view start) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) { return line.starts_with(start); });
}

void Failure::add_context(std::string line) { lines_.insert(lines_.begin(), com::EscapedText(line)); }

const char* Failure::what() const noexcept { return lines_.empty() ? "failure" : lines_.front().c_str(); }

com::HRESULT check(com::HRESULT hr) {
  if (com::failed(hr)) throw Failure::from_error_info(hr);
  return hr;
}

}  // namespace launch
