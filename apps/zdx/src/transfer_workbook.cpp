/*
 * Starts the office spreadsheet application without the user's add-ins, then opens the named file
 * or, when nothing exists at the path, adds a new workbook to be saved there. Each automation call
 * goes through checked and object, which turn a failed result into launch::Failure carrying a
 * sentence on what the call was for. is_new_ decides whether save uses SaveAs with the path or
 * plain Save, and is cleared after a successful save.
 */
#include "transfer_workbook.h"

#include <system_error>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/dispatch_client.h"
#include "late_call.h"
#include "launch/failure.h"
#include "office/addin_file.h"
#include "office/addins.h"
#include "office/spreadsheet.h"

namespace zdx {

namespace {

// The value of a call on the workbook; a failure says what it was for.
template <class T>
T checked(com::Result<T> result, const std::string& context) {
  // The same failure object is rethrown with the context added, so the inner reason is kept and
  // the caller sees both.
  try {
    return zdx::checked(std::move(result));
  } catch (launch::Failure& failure) {
    failure.add_context(context);
    throw;
  }
}

// Checks twice with one context: first that the call succeeded, then that its value converts to an
// IDispatch.
com::Ptr<com::IDispatch> object(com::Result<com::Variant> result, const std::string& context) {
  return checked(checked(std::move(result), context).to_dispatch(), context);
}

}  // namespace

TransferWorkbook::TransferWorkbook(const std::filesystem::path& file) {
  std::error_code ec;
  file_ = std::filesystem::absolute(file, ec);
  // Rejects an empty path, and any path that absolute cannot resolve.
  if (ec || file.empty()) throw launch::Failure(com::E_INVALIDARG, {fmt::format("{} names no workbook file.", file)});
  // The add-ins of the user have no part in a transfer from the command line.
  app_ = com::Ptr<com::IDispatch>(office::spreadsheet::create_application(
      com::make<office::AddIns>(office::HostKind::spreadsheet, std::filesystem::path())));
  auto books = object(com::get_property(app_.get(), "Workbooks"), "Cannot reach the workbooks.");
  const auto status = std::filesystem::symlink_status(file_, ec);
  // New only when symlink_status succeeds and reports nothing there, or fails with no such file;
  // any other error counts as existing, so Open is tried and its failure is reported.
  // symlink_status makes a dangling link count as existing.
  is_new_ = !ec ? !std::filesystem::exists(status) : ec == std::errc::no_such_file_or_directory;
  if (!is_new_) {
    book_ = object(com::call_method(books.get(), "Open", {com::Variant(file_.string())}),
                   fmt::format("Cannot open the workbook {}; it is left as it is.", file_));
    return;
  }
  // A new workbook is written only when the transfer is saved: its folder must be there.
  const auto folder = file_.parent_path();
  // Fails also when the check itself fails, since ec absorbs the error and is_directory then
  // returns false.
  if (!std::filesystem::is_directory(folder, ec))
    throw launch::Failure(com::E_FAIL, {fmt::format("Cannot create the workbook {}.", file_),
                                        fmt::format("The folder {} does not exist.", folder)});
  book_ = object(com::call_method(books.get(), "Add"), "Cannot start a new workbook.");
}

std::vector<std::string> TransferWorkbook::sheet_names() const {
  const std::string context = fmt::format("Cannot read the sheets of {}.", file_);
  auto sheets = object(com::get_property(book_.get(), "Worksheets"), context);
  auto count = checked(checked(com::get_property(sheets.get(), "Count"), context).to_i4(), context);
  std::vector<std::string> names;
  // The Worksheets collection is indexed from 1 to Count inclusive.
  for (std::int32_t i = 1; i <= count; ++i) {
    auto sheet = object(com::get_property(sheets.get(), "Item", {com::Variant(i)}), context);
    names.push_back(checked(checked(com::get_property(sheet.get(), "Name"), context).to_text(), context));
  }
  return names;
}

void TransferWorkbook::save() {
  auto saved = is_new_ ? com::call_method(book_.get(), "SaveAs", {com::Variant(file_.string())})
                       : com::call_method(book_.get(), "Save");
  checked(std::move(saved), fmt::format("Cannot save the workbook {}.", file_));
  // After SaveAs the file exists, so later saves use Save.
  is_new_ = false;
}

}  // namespace zdx
