/*
 * Parses the text of an add-in file into an AddinFile: a magic line, then key=value lines naming
 * the host, the control, the command bar and numbered buttons. Parser walks the text line by line
 * and keeps each key in an optional so that a repeat is caught. Buttons go into slots by their
 * number, and finish demands every key and a filled slot at every position. Each failure is an
 * E_INVALIDARG naming the source and, for a line, its number.
 */
#include "office/addin_file.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "files.h"

namespace office {
namespace {

constexpr std::string_view kMagic = "qor-office-addin 1";
constexpr std::size_t kMaxLineBytes = 1024;

// Spaces and tabs go from both ends, a carriage return only from the end, so a CRLF line compares
// like an LF line.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits at the first separator; both halves trimmed. No separator: the whole text first.
std::pair<std::string_view, std::string_view> split(std::string_view s, char separator) {
  std::size_t at = s.find(separator);
  if (at == std::string_view::npos) return {trim(s), {}};
  return {trim(s.substr(0, at)), trim(s.substr(at + 1))};
}

std::optional<ToolbarOperation> operation_of(std::string_view name) {
  auto it = std::ranges::find(kToolbarOperationNames, name);
  if (it == kToolbarOperationNames.end()) return std::nullopt;
  // The operation is the index of its name in kToolbarOperationNames, so that table must list
  // names in the enum's order.
  return static_cast<ToolbarOperation>(it - kToolbarOperationNames.begin());
}

class Parser {
 public:
  explicit Parser(std::string_view source) : source_(source) {}

  com::Result<AddinFile> run(std::string_view text) {
    using R = com::Result<AddinFile>;
    if (text.size() > kMaxAddinFileBytes)
      return R::fail(bad(fmt::format("it is larger than {} bytes", kMaxAddinFileBytes)));
    bool magic = false;
    while (!text.empty()) {
      ++line_;
      // For the last line without a newline, find gives npos; min clamps it, so "a\nb" yields "a"
      // and then "b", and the loop ends.
      std::size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      text.remove_prefix(std::min(end + 1, text.size()));
      if (line.size() > kMaxLineBytes)
        return R::fail(bad(fmt::format("line {} is longer than {} bytes", line_, kMaxLineBytes)));
      // Tab and carriage return are the only control bytes let through; any other byte below 0x20,
      // or DEL, refuses the file. Bytes from 0x80 up pass.
      if (std::ranges::any_of(line, [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') || c == 0x7F;
          }))
        return R::fail(bad(fmt::format("line {} holds a control character", line_)));
      line = trim(line);
      // Blank lines and # lines are skipped even before the magic line, so the magic line need not
      // be the first line of text.
      if (line.empty() || line.starts_with('#')) continue;
      if (!magic) {
        if (line != kMagic) return R::fail(bad(fmt::format("it does not start with \"{}\"", kMagic)));
        magic = true;
        continue;
      }
      if (com::HRESULT hr = entry(line); com::failed(hr)) return R::fail(hr);
    }
    // Catches text of only blank or comment lines, where the loop never met the magic line.
    if (!magic) return R::fail(bad(fmt::format("it does not start with \"{}\"", kMagic)));
    return finish();
  }

 private:
  com::HRESULT bad(std::string why) const {
    return com::report_error(com::E_INVALIDARG, fmt::format("{} is no valid add-in file: {}", source_, why), "office");
  }
  com::HRESULT bad_line(std::string why) const { return bad(fmt::format("line {} {}", line_, why)); }

  com::HRESULT set_once(std::optional<std::string>& field, std::string_view key, std::string_view value) {
    if (field) return bad_line(fmt::format("gives \"{}\" a second time", key));
    if (value.empty()) return bad_line(fmt::format("gives \"{}\" no value", key));
    field = std::string(value);
    return com::S_OK;
  }

  com::HRESULT entry(std::string_view line) {
    auto [key, value] = split(line, '=');
    // split already ran, but a line without = is refused here; split alone would make the whole
    // line the key, with an empty value.
    if (line.find('=') == std::string_view::npos) return bad_line("has no \"=\"");
    if (key == "host") {
      if (host_) return bad_line("gives \"host\" a second time");
      if (value == host_kind_name(HostKind::spreadsheet)) host_ = HostKind::spreadsheet;
      else if (value == host_kind_name(HostKind::word_processor)) host_ = HostKind::word_processor;
      else return bad_line(fmt::format("names the host \"{}\"; a host is spreadsheet or word-processor", value));
      return com::S_OK;
    }
    if (key == "control") return set_once(control_, key, value);
    if (key == "command-bar") return set_once(bar_, key, value);
    // The text after the six letters of "button" is the number, so "button 3" and "button3" both
    // name button 3.
    if (key.starts_with("button")) return button(trim(key.substr(6)), value);
    return bad_line(fmt::format("has the unknown key \"{}\"", key));
  }

  com::HRESULT button(std::string_view number, std::string_view value) {
    std::size_t position = 0;
    // At most two digits are accepted; for other text the sum on the next line is discarded,
    // because digits is false. "07" gives position 7.
    bool digits = !number.empty() && number.size() <= 2 &&
                  std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
    for (char c : number) position = position * 10 + static_cast<std::size_t>(c - '0');
    if (!digits || position < 1 || position > kMaxAddinButtons)
      return bad_line(fmt::format("numbers a button \"{}\"; buttons are numbered 1 to {}", number, kMaxAddinButtons));
    // Slots grow to the highest number yet seen, and lines may come in any order: button 3 before
    // button 1 leaves slots 1 and 2 empty for now.
    if (buttons_.size() < position) buttons_.resize(position);
    if (buttons_[position - 1]) return bad_line(fmt::format("gives button {} a second time", position));
    // The value reads operation|caption|flags; "op" alone gives an empty caption and no flags.
    auto [op_name, rest] = split(value, '|');
    auto [caption, flags] = split(rest, '|');
    auto op = operation_of(op_name);
    if (!op) return bad_line(fmt::format("gives button {} the unknown operation \"{}\"", position, op_name));
    AddinButton b{*op, std::string(caption), true, true};
    while (!flags.empty()) {
      auto [flag, more] = split(flags, ',');
      if (flag == "hidden") b.visible = false;
      else if (flag == "disabled") b.enabled = false;
      else return bad_line(fmt::format("gives button {} the unknown state \"{}\"", position, flag));
      flags = more;
    }
    buttons_[position - 1] = std::move(b);
    return com::S_OK;
  }

  com::Result<AddinFile> finish() {
    using R = com::Result<AddinFile>;
    if (!host_) return R::fail(bad("it names no host"));
    if (!control_) return R::fail(bad("it names no control"));
    if (!bar_) return R::fail(bad("it names no command bar"));
    // Combined with the loop below, this means buttons 1 and 3 without 2 fail, with button 2
    // reported missing.
    if (buttons_.empty()) return R::fail(bad("its command bar has no buttons"));
    AddinFile file{*host_, *control_, *bar_, {}};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      if (!buttons_[i]) return R::fail(bad(fmt::format("button {} is missing", i + 1)));
      file.buttons.push_back(std::move(*buttons_[i]));
    }
    return file;
  }

  std::string_view source_;
  std::size_t line_ = 0;
  std::optional<HostKind> host_;
  std::optional<std::string> control_;
  std::optional<std::string> bar_;
  std::vector<std::optional<AddinButton>> buttons_;
};

}  // namespace

std::string_view host_kind_name(HostKind kind) {
  return kind == HostKind::spreadsheet ? "spreadsheet" : "word-processor";
}

com::Result<AddinFile> parse_addin_file(std::string_view text, std::string_view source) {
  return Parser(source).run(text);
}

com::Result<AddinFile> read_addin_file(const std::filesystem::path& path) {
  auto text = read_small_file(path, kMaxAddinFileBytes, "add-in file");
  if (!text) return com::Result<AddinFile>::fail(text.hr());
  return parse_addin_file(*text, path.string());
}

}  // namespace office
