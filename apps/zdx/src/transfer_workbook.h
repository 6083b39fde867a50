// TransferWorkbook: the workbook a transfer writes into, held open in the office host's
// spreadsheet application: the file when it exists (refused, and never written, when it is
// no workbook), else a new workbook that becomes the file when it is saved. Saving writes a
// new file beside it and renames it over the old one, so the file is always whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "com/idispatch.h"
#include "com/unknown.h"

namespace zdx {

class TransferWorkbook {
 public:
  // Throws launch::Failure for a file that cannot be opened as a workbook, or a new one
  // whose folder is missing.
  explicit TransferWorkbook(const std::filesystem::path& file);

  const std::filesystem::path& file() const { return file_; }
  bool is_new() const { return is_new_; }
  // The application, with this workbook active.
  com::Ptr<com::IDispatch> application() const { return app_; }
  // The sheets' names, in tab order.
  std::vector<std::string> sheet_names() const;
  // Throws launch::Failure; the file is then as it was.
  void save();

 private:
  std::filesystem::path file_;
  bool is_new_ = false;
  com::Ptr<com::IDispatch> app_;
  com::Ptr<com::IDispatch> book_;
};

}  // namespace zdx
