/*
 * Holds a zip package read through libzip together with parts written in memory. open indexes the
 * entry names, refusing unsafe or repeated ones; read serves written parts first and otherwise
 * reads the archive under a size cap; write records new or replaced parts. save streams a whole
 * new archive into a file replacement through DescriptorOutput, copying untouched entries'
 * compressed bytes, deflating written ones and adding the control-property parts that
 * patch_for_control builds. names_ keeps the part order and index_ the membership.
 */
#include "office/package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "com/file_replacement.h"
#include "com/regular_file.h"
#include "files.h"
#include "part_names.h"
#include "relationships.h"
#include "xml_part.h"

namespace office {
namespace {

constexpr const char* kSource = "office";

com::HRESULT fail(std::string description) { return com::report_error(com::E_FAIL, std::move(description), kSource); }

// libzip's message for a bare error code, such as one from zip_fdopen.
std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The archive libzip writes, sent to an open file: the temporary of a file replacement. libzip
// writes the entries in order and goes back only to complete their local headers; nothing is
// ever read back, and the archive is always a new one.
class DescriptorOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) { zip_error_init(&error_); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  ~DescriptorOutput() { zip_error_fini(&error_); }

  // A source over this output, to be given to zip_open_from_source; it must not outlive this.
  zip_source_t* source(zip_error_t* error) { return zip_source_function_create(&DescriptorOutput::call, this, error); }

 private:
  static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<DescriptorOutput*>(self)->handle(data, length, command);
  }

  // Records the error for a later ZIP_SOURCE_ERROR and returns -1, libzip's failure signal.
  zip_int64_t failed(int zip_code, int system_error) {
    zip_error_set(&error_, zip_code, system_error);
    return -1;
  }

  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT:  // what libzip takes for "no archive there yet"
        return failed(ZIP_ER_READ, ENOENT);
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_COMMIT_WRITE:  // the replacement commits the file
      case ZIP_SOURCE_ROLLBACK_WRITE:  // and removes it when it is not committed
      case ZIP_SOURCE_READ:  // an empty archive: nothing before what is written
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_TELL: return 0;
      case ZIP_SOURCE_WRITE: {
        const auto* bytes = static_cast<const char*>(data);
        zip_uint64_t done = 0;
        while (done < length) {
          // Loops until all length bytes are out: an interrupted write is retried, a short write
          // continues where it stopped, and a write of zero is reported as EIO.
          const ssize_t n = ::write(fd_, bytes + done, length - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return failed(ZIP_ER_WRITE, n < 0 ? errno : EIO);
          done += static_cast<zip_uint64_t>(n);
        }
        return static_cast<zip_int64_t>(done);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        // The macro checks that the arguments have the seek type's size and records an error
        // otherwise.
        const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
        if (!args) return -1;
        if (::lseek(fd_, static_cast<off_t>(args->offset), args->whence) < 0) return failed(ZIP_ER_SEEK, errno);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        return at < 0 ? failed(ZIP_ER_TELL, errno) : static_cast<zip_int64_t>(at);
      }
      default:  // ZIP_SOURCE_REMOVE for an archive without entries among them: a package has parts
        return failed(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  int fd_;
  zip_error_t error_;
};

constexpr const char* kPackageRelsPart = "_rels/.rels";
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kControlPropertiesType = "urn:qor:office:relationships:control-properties";
constexpr const char* kControlPropertiesContentType = "application/vnd.qor.property-bag+json";
constexpr const char* kControlPropertiesPart = "qor/control-properties.json";

pugi::xml_node control_relationship(const pugi::xml_document& doc) {
  return rels::find_by_type(doc.document_element(), kControlPropertiesType);
}

// True only when the entry's compression method is known and is store; a failed stat reads as not
// stored.
bool is_stored(zip_t* zip, const std::string& name) {
  zip_stat_t st;
  return zip_stat(zip, name.c_str(), 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
}

}  // namespace

// Owns the archive handle of an opened file; discarding it closes the archive without writing
// anything back.
struct Package::Archive {
  zip_t* zip = nullptr;
  std::filesystem::path path;
  ~Archive() {
    if (zip) zip_discard(zip);
  }
};

Package::Package() = default;
Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
Package::~Package() = default;

// Opens path only as a regular file, hands the descriptor to libzip with a consistency check and
// indexes every entry name in archive order, the order save writes back.
com::Result<Package> Package::open(const std::filesystem::path& path) {
  using R = com::Result<Package>;
  int err = 0;
  int fd = com::open_regular_file(path, O_RDONLY, 0, err);
  if (fd < 0)
    return R::fail(fail(err == com::kNotRegularFile ? fmt::format("{} is not a regular file", path)
                                                     : fmt::format("cannot open {}: {}", path, com::open_regular_file_error(err))));
  int zip_err = 0;
  zip_t* zip = zip_fdopen(fd, ZIP_CHECKCONS, &zip_err);
  if (!zip) {
    ::close(fd);
    return R::fail(fail(fmt::format("{} is not a valid office package (a zip file): {}", path, zip_error_text(zip_err))));
  }
  Package package;
  package.source_ = std::make_unique<Archive>();
  package.source_->zip = zip;
  package.source_->path = path;
  zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    // A failure from here on destroys package, whose Archive discards the archive, so no
    // descriptor stays open.
    if (!name || !is_safe_part_name(name))
      return R::fail(fail(fmt::format("{} holds a part named \"{}\", which would lie outside the package", path,
                                      name ? name : "")));
    if (!package.index_.emplace(name).second)
      return R::fail(fail(fmt::format("{} holds two parts named \"{}\"", path, name)));
    package.names_.emplace_back(name);
  }
  return package;
}

bool Package::contains(const std::string& name) const { return index_.contains(name); }

// Parts written since opening are served from memory first, so a read sees the latest write even
// before a save.
com::Result<std::string> Package::read(const std::string& name) const {
  using R = com::Result<std::string>;
  if (auto it = written_.find(name); it != written_.end()) return it->second;
  // A package without a source archive holds only written parts.
  zip_int64_t index = source_ ? zip_name_locate(source_->zip, name.c_str(), ZIP_FL_ENC_GUESS) : -1;
  if (index < 0) return R::fail(fail(fmt::format("the package has no part \"{}\"", name)));
  zip_stat_t st;
  if (zip_stat_index(source_->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return R::fail(fail(fmt::format("cannot read part \"{}\": {}", name, zip_strerror(source_->zip))));
  // The claimed size is checked against the cap before any memory is allocated for it.
  if (st.size > kMaxReadPartBytes)
    return R::fail(fail(fmt::format("part \"{}\" claims {} bytes, more than the {} bytes a part that is read may have",
                                    name, st.size, kMaxReadPartBytes)));
  zip_file_t* file = zip_fopen_index(source_->zip, static_cast<zip_uint64_t>(index), 0);
  if (!file) return R::fail(fail(fmt::format("cannot read part \"{}\": {}", name, zip_strerror(source_->zip))));
  // One byte more than claimed shows a part that lies about its size; reading stops there.
  std::string bytes(static_cast<std::size_t>(st.size) + 1, '\0');
  std::size_t got = 0;
  zip_int64_t n = 0;
  // Stops at end of data (0), on an error (negative) or when the buffer, one byte larger than
  // claimed, is full.
  while (got < bytes.size() && (n = zip_fread(file, bytes.data() + got, bytes.size() - got)) > 0)
    got += static_cast<std::size_t>(n);
  std::string error = n < 0 ? zip_file_strerror(file) : "";
  zip_fclose(file);
  if (n < 0) return R::fail(fail(fmt::format("cannot read part \"{}\": {}", name, error)));
  // With a claim of 100 bytes, a part giving 101 or 90 fails here.
  if (got != st.size)
    return R::fail(fail(fmt::format("part \"{}\" holds other than the {} bytes it claims", name, st.size)));
  bytes.resize(got);
  return bytes;
}

com::Result<std::shared_ptr<pugi::xml_document>> Package::read_xml(const std::string& name) const {
  auto bytes = read(name);
  if (!bytes) return com::Result<std::shared_ptr<pugi::xml_document>>::fail(bytes.hr());
  return xml::parse(*bytes, name);
}

// A bag set since opening wins over the archive. Otherwise no package relationships or no control
// relationship means no bag, while a target outside the package, an unreadable part or text that
// is no property bag are errors.
com::Result<std::optional<com::PropertyBag>> Package::control_properties() const {
  using R = com::Result<std::optional<com::PropertyBag>>;
  if (control_text_) return std::optional(com::PropertyBag::parse(*control_text_).value());
  if (!contains(kPackageRelsPart)) return std::optional<com::PropertyBag>();
  auto rels = read_xml(kPackageRelsPart);
  if (!rels) return R::fail(rels.hr());
  pugi::xml_node r = control_relationship(**rels);
  if (!r) return std::optional<com::PropertyBag>();
  std::string part = package_target(r.attribute("Target").value());
  if (part.empty())
    return R::fail(fail(fmt::format("the control's properties are said to lie in \"{}\", outside the package",
                                    r.attribute("Target").value())));
  auto text = read(part);
  if (!text) return R::fail(text.hr());
  auto bag = com::PropertyBag::parse(*text);
  if (!bag) {
    auto why = com::take_error_info();
    return R::fail(fail(fmt::format("part \"{}\" holds no property bag: {}", part, why ? why->description : "")));
  }
  return std::optional(std::move(*bag));
}

// Only keeps the text; the parts are built at save time by patch_for_control.
void Package::set_control_properties(const com::PropertyBag& bag) { control_text_ = bag.to_text(); }

// Builds into patched the package relationships, content types and control part that carry
// control_text_, leaving the package unchanged. It reuses the part an existing control
// relationship names, or picks a free name and adds a relationship with an unused id, then makes
// sure an Override gives that part the control content type. Missing content types fail here;
// missing relationships start from an empty part.
com::HRESULT Package::patch_for_control(std::map<std::string, std::string>& patched) const {
  auto rels = contains(kPackageRelsPart)
                  ? read_xml(kPackageRelsPart)
                  : xml::parse(
                        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        "\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>",
                        kPackageRelsPart);
  if (!rels) return rels.hr();
  auto types = read_xml(kContentTypesPart);
  if (!types) return types.hr();
  pugi::xml_node root = (*rels)->document_element();
  std::string part;
  if (pugi::xml_node r = control_relationship(**rels)) {
    part = package_target(r.attribute("Target").value());
    if (part.empty())
      return fail(fmt::format("the control's properties are said to lie in \"{}\", outside the package",
                              r.attribute("Target").value()));
  } else {
    part = kControlPropertiesPart;
    // The base name comes first, then the numbered ones, so a package already holding the base
    // name and number 2 gets number 3.
    for (int n = 2; contains(part); ++n) part = fmt::format("qor/control-properties{}.json", n);
    rels::append(root, rels::unused_id(root), kControlPropertiesType, "/" + part);
  }
  pugi::xml_node overrides = (*types)->document_element();
  pugi::xml_node entry;
  for (pugi::xml_node o : overrides.children())
    if (xml::local_name(o) == "Override" && ("/" + part) == o.attribute("PartName").value()) entry = o;
  if (!entry) {
    entry = xml::append(overrides, "Override");
    entry.append_attribute("PartName") = ("/" + part).c_str();
    entry.append_attribute("ContentType");
  }
  entry.attribute("ContentType").set_value(kControlPropertiesContentType);
  patched[kPackageRelsPart] = xml::serialize(**rels);
  patched[kContentTypesPart] = xml::serialize(**types);
  patched[part] = *control_text_;
  return com::S_OK;
}

// A new name joins the end of the part order; rewriting a part keeps its place and replaces its
// bytes.
void Package::write(const std::string& name, std::string bytes) {
  if (index_.insert(name).second) names_.push_back(name);
  written_[name] = std::move(bytes);
}

// Writes the new archive into the replacement's file, entries in names_ order with new patched
// parts appended, and replaces the file at path only when commit succeeds; the package itself is
// not changed.
com::HRESULT Package::save(const std::filesystem::path& path) const {
  std::map<std::string, std::string> patched;  // parts this save writes besides written_
  if (control_text_)
    if (com::HRESULT hr = patch_for_control(patched); com::failed(hr)) return hr;
  com::FileReplacement replacement;
  int error = 0;
  if (replacement.begin(path, error) != com::FileWrite::ok) return cannot_save(path, error);
  auto give_up = [&](std::string description) { return fail(fmt::format("cannot save {}: {}", path, description)); };

  std::vector<std::string> names = names_;
  for (const auto& [name, bytes] : patched)
    if (!contains(name)) names.push_back(name);
  // Patched bytes win over written_; null means the entry is copied from the source archive.
  auto bytes_of = [&](const std::string& name) -> const std::string* {
    if (auto it = patched.find(name); it != patched.end()) return &it->second;
    if (auto it = written_.find(name); it != written_.end()) return &it->second;
    return nullptr;
  };

  DescriptorOutput output(replacement.descriptor());
  zip_error_t zip_err;
  zip_error_init(&zip_err);
  zip_t* out = nullptr;
  // If zip_open_from_source fails, the source is still ours and is freed; if creating it fails,
  // out stays null and the same path reports the error.
  if (zip_source_t* target = output.source(&zip_err)) {
    out = zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &zip_err);
    if (!out) zip_source_free(target);
  }
  if (!out) {
    std::string text = zip_error_strerror(&zip_err);
    zip_error_fini(&zip_err);
    return give_up(text);
  }
  zip_error_fini(&zip_err);
  for (const std::string& name : names) {
    zip_source_t* data = nullptr;
    // zip_source_buffer uses the bytes in place: they live in patched or written_, both alive
    // until zip_close below.
    if (const std::string* bytes = bytes_of(name)) data = zip_source_buffer(out, bytes->data(), bytes->size(), 0);
    else  // the whole entry, start 0 and length -1: its compressed bytes are copied as they are
      data = zip_source_zip(out, source_->zip, static_cast<zip_uint64_t>(zip_name_locate(source_->zip, name.c_str(), 0)),
                            0, 0, -1);
    zip_int64_t added = data ? zip_file_add(out, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (added < 0) {
      if (data) zip_source_free(data);
      std::string text = zip_strerror(out);
      zip_discard(out);
      return give_up(text);
    }
    // Compressed entries are copied as they are; a stored one would be compressed unless kept
    // so. Written parts are deflated at the fastest level: deflating is most of a save's work,
    // and level 1 costs generated sheets only a little size.
    auto index = static_cast<zip_uint64_t>(added);
    // Written parts are deflated at level 1; copied entries keep their method, a stored one
    // explicitly.
    if (bytes_of(name)) (void)zip_set_file_compression(out, index, ZIP_CM_DEFLATE, 1);
    else if (is_stored(source_->zip, name))
      (void)zip_set_file_compression(out, index, ZIP_CM_STORE, 0);
  }
  // zip_close writes the entries and the central directory through DescriptorOutput.
  if (zip_close(out) != 0) {
    std::string text = zip_strerror(out);
    zip_discard(out);
    return give_up(text);
  }

  if (replacement.commit(com::Flush::to_disk, error) != com::FileWrite::ok) return cannot_save(path, error);
  return com::S_OK;
}

}  // namespace office
