// A word-processor document: a .docx file. Opening reads only the main document part, its
// relationships and the content types; adding a picture appends a paragraph holding it
// after the existing content and adds its media part; saving writes those parts and
// copies every other part byte for byte, atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "com/hresult.h"
#include "com/property_bag.h"
#include "com/result.h"

namespace office {

struct PictureShape {
  std::string name;  // "Picture N", unique in the document
  std::int64_t width_emu = 0;
  std::int64_t height_emu = 0;
};

class DocumentFile {
 public:
  // A new empty document (one empty paragraph on an A4 page), without a file until save_as.
  static DocumentFile create();
  // Refuses what is no package, a package without a word-processor document, and parts
  // with a DOCTYPE; the control's property bag, when the file carries one, is read too.
  static com::Result<DocumentFile> open(const std::filesystem::path& path);

  DocumentFile(DocumentFile&&) noexcept;
  DocumentFile& operator=(DocumentFile&&) noexcept;
  ~DocumentFile();

  // Empty for a document that was never saved.
  const std::filesystem::path& path() const;
  // True while nothing changed since opening or the last save.
  bool saved() const;

  // Places the picture in a paragraph of its own after the existing content, at its natural
  // size (width and height in points replace it when given) scaled down to the width of the
  // text column when it is wider. A file that is no picture changes nothing.
  com::Result<PictureShape> add_picture(const std::filesystem::path& file, std::optional<double> width_points = {},
                                        std::optional<double> height_points = {});
  std::size_t picture_count() const;

  // The control's properties that the file carried or that were set since.
  const std::optional<com::PropertyBag>& control_properties() const;
  void set_control_properties(com::PropertyBag bag);

  [[nodiscard]] com::HRESULT save();
  [[nodiscard]] com::HRESULT save_as(const std::filesystem::path& path);

 private:
  struct State;
  explicit DocumentFile(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace office
