/*
 * Keeps one host's list of add-ins, read from a text file under the user's configuration folder
 * when the object is built. Each line after the magic line is "installed" or "listed" followed by
 * an absolute path, and installed entries are installed as they load. A load failure stays in
 * list_error_ and refuses later adds and saves, so a damaged list is not overwritten. add and
 * put_Installed change the list in memory first, then rewrite the whole file through save_list and
 * undo the change when the write fails.
 */
#include "office/addins.h"

#include <cstdlib>

#include <fmt/format.h>
#include <fmt/std.h>

#include "collection_item.h"
#include "com/ascii.h"
#include "com/errorinfo.h"
#include "com/file_replacement.h"
#include "files.h"

namespace office {
namespace {

constexpr std::string_view kListMagic = "qor-office-addins 1";
constexpr std::size_t kMaxListBytes = 1 << 20;

com::HRESULT fail(com::HRESULT hr, std::string description) {
  return com::report_error(hr, std::move(description), "office");
}

std::filesystem::path config_folder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only absolute values count: a relative XDG_CONFIG_HOME falls back to HOME/.config, and with
  // neither, the empty path leaves the list without a file.
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".config";
  return {};
}

}  // namespace

std::filesystem::path AddIns::user_list_file(HostKind host) {
  std::filesystem::path folder = config_folder();
  if (folder.empty()) return {};
  return folder / "qor" / "office" / fmt::format("{}-addins", host_kind_name(host));
}

com::Ptr<AddIns> AddIns::for_user(HostKind host) { return com::make<AddIns>(host, user_list_file(host)); }

AddIns::AddIns(HostKind host, std::filesystem::path list_file) : host_(host), list_file_(std::move(list_file)) {
  load();
}

void AddIns::load() {
  if (list_file_.empty()) return;
  std::error_code ec;
  // symlink_status counts a dangling link as present, so it is read rather than skipped; an error
  // from the call counts as absent.
  if (!std::filesystem::exists(std::filesystem::symlink_status(list_file_, ec))) return;  // nothing added yet
  auto text = read_small_file(list_file_, kMaxListBytes, "list of add-ins");
  if (!text) {
    list_error_ = text.hr();
    return;
  }
  // A bad line records the error and empties the list, so a partly read file shows none of its
  // add-ins.
  auto bad = [&](std::size_t line, std::string why) {
    list_error_ = fail(com::E_FAIL,
                       fmt::format("the list of add-ins {} cannot be read: line {} {}", list_file_, line, why));
    items_.clear();
  };
  std::string_view rest = *text;
  for (std::size_t line_number = 1; !rest.empty(); ++line_number) {
    std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line_number == 1) {
      if (line != kListMagic) return bad(line_number, fmt::format("is not \"{}\"", kListMagic));
      continue;
    }
    bool installed = line.starts_with("installed ");
    if (!installed && !line.starts_with("listed "))
      return bad(line_number, "is neither \"installed PATH\" nor \"listed PATH\"");
    // The path is everything after the first space, so a path may itself hold spaces.
    std::filesystem::path file(line.substr(line.find(' ') + 1));
    if (!file.is_absolute()) return bad(line_number, "names no absolute path");
    if (items_.size() == kMaxListedAddins)
      return bad(line_number, fmt::format("is more than {} add-ins", kMaxListedAddins));
    auto addin = com::make<AddIn>(this, std::move(file));
    // An add-in whose file went away stays listed as installed, without its command bar.
    if (installed && com::failed(addin->install(host_))) {
      (void)com::take_error_info();
      addin->mark_installed_without_file();
    }
    items_.push_back(std::move(addin));
  }
  // An empty file gives the loop no first line to check, so it is refused here as a wrong first
  // line.
  if (text->empty()) bad(1, fmt::format("is not \"{}\"", kListMagic));
}

com::HRESULT AddIns::save_list() const {
  if (list_error_) return *list_error_;
  if (list_file_.empty())
    return fail(com::E_FAIL, "the list of add-ins has no place: neither XDG_CONFIG_HOME nor HOME is set");
  // The file is rebuilt from items_ in their order, one line per add-in, each with its current
  // installed state.
  std::string text = std::string(kListMagic) + "\n";
  for (const auto& addin : items_)
    text += fmt::format("{} {}\n", addin->installed() ? "installed" : "listed", addin->file().string());
  std::error_code ec;
  std::filesystem::create_directories(list_file_.parent_path(), ec);
  if (ec)
    return fail(com::E_FAIL, fmt::format("cannot create the folder {}: {}", list_file_.parent_path(), ec.message()));
  int error = 0;
  if (com::write_file_atomically(list_file_, text, com::Flush::to_disk, error) != com::FileWrite::ok)
    return cannot_save(list_file_, error);
  return com::S_OK;
}

com::Result<com::Ptr<AddIn>> AddIns::add(const std::filesystem::path& file, bool install) {
  using R = com::Result<com::Ptr<AddIn>>;
  if (list_error_) return R::fail(*list_error_);
  std::error_code ec;
  // Made absolute and lexically normalized, so "./x" or "a/../x" compares equal to an entry
  // already listed under its full path.
  std::filesystem::path path = std::filesystem::absolute(file, ec).lexically_normal();
  if (ec || file.empty()) return R::fail(fail(com::E_INVALIDARG, fmt::format("\"{}\" names no add-in file", file)));
  // A line break would split the entry across two lines of the list file.
  if (path.string().find('\n') != std::string::npos)
    return R::fail(fail(com::E_INVALIDARG, fmt::format("{} cannot be listed: its name has a line break", path)));
  // Checked before anything changes: a file that is no add-in of this host is never listed.
  auto definition = read_addin_file(path);
  if (!definition) return R::fail(definition.hr());
  if (definition->host != host_)
    return R::fail(fail(com::E_INVALIDARG, fmt::format("{} is an add-in of the {}, not of the {}", path,
                                                       host_kind_name(definition->host), host_kind_name(host_))));
  // A file already listed is not added twice; with install it is switched on through
  // put_Installed, which saves the list itself.
  for (const auto& addin : items_)
    if (addin->file() == path) {
      if (install)
        if (com::HRESULT hr = addin->put_Installed(com::VARIANT_TRUE); com::failed(hr)) return R::fail(hr);
      return addin;
    }
  if (items_.size() == kMaxListedAddins)
    return R::fail(fail(com::E_FAIL, fmt::format("the list of add-ins holds {} already", kMaxListedAddins)));
  auto addin = com::make<AddIn>(this, path);
  // The install runs before the push, so a failed install leaves items_ and the file untouched.
  if (install)
    if (com::HRESULT hr = addin->install(host_); com::failed(hr)) return R::fail(hr);
  items_.push_back(addin);
  // When saving fails, the new entry is taken off again so items_ matches the file.
  if (com::HRESULT hr = save_list(); com::failed(hr)) {
    items_.pop_back();
    return R::fail(hr);
  }
  return addin;
}

com::HRESULT AddIns::Add(const std::string& file, std::optional<com::VariantBool> second, IAddIn** added) {
  if (!added) return com::E_POINTER;
  *added = nullptr;
  // The word processor installs unless told not to; the spreadsheet's CopyFile changes nothing here.
  bool install = host_ == HostKind::word_processor && (!second || com::is_true(*second));
  auto addin = add(file, install);
  if (!addin) return addin.hr();
  *added = addin->detach();
  return com::S_OK;
}

com::HRESULT AddIns::get_Item(const com::Variant& index, IAddIn** addin) {
  // Add-ins are found by file name without folder, ignoring ASCII case, or by 1-based position.
  return item_at(addin, items_, index, "add-in", [](const AddIn& a) { return a.file().filename().string(); });
}

com::HRESULT AddIns::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = static_cast<std::int32_t>(items_.size());
  return com::S_OK;
}

}  // namespace office
