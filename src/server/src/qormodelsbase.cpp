/*
 * Keeps the shared logic of a catalogue of models and options on top of table lookups that a
 * derived class supplies. LookupModelRecord and LookupOptionRecord return rows by index, and the
 * walks here stop at the first null. NumberOfModels gives the last supported index. In this class
 * those three and SetOptions only raise E_FAIL through the error object, so any query that reaches
 * them fails unless a derived class overrides them. Public methods run their body through
 * Reported, which hands the body, the error object and the "CQorModelsBase::" context to
 * in_context. State is the current model index, a bit mask of chosen options and a record count.
 */
#include "server/qormodelsbase.h"

#include <limits>

#include "server/entry.h"
#include "com/quoted_text.h"

namespace server {

namespace {
constexpr std::string_view kContext = "CQorModelsBase::";
// Set on the error object by the constructor, so every report raised through it names this help
// file.
constexpr std::string_view kHelpFile = "OrmelinControl.hlp";
}  // namespace

CQorModelsBase::CQorModelsBase(std::string source) : error_(std::move(source)) {
  error_.PutHelpFile(std::string(kHelpFile));
}

CQorModelsBase::~CQorModelsBase() = default;

template <class Body>
decltype(auto) CQorModelsBase::Reported(Body&& body) {
  return in_context(error_, kContext, std::forward<Body>(body));
}

// Counts consecutive rows from index 0 up to the first null lookup, so a gap ends the count: with
// rows 0, 1 and 2 present and row 3 missing, the count is 3. The cap at 32767 keeps the int16
// counter from overflowing.
void CQorModelsBase::CountModelRecords() {
  std::int16_t n = 0;
  while (n < std::numeric_limits<std::int16_t>::max() && LookupModelRecord(n)) ++n;
  record_count_ = n;
}

void CQorModelsBase::RaiseNotOverridden(std::string_view operation) {
  error_.Raise(com::E_FAIL, "{} is a base class method and needs to be overridden by specific implementation.",
               operation);
}

// The record is dereferenced right after the check, so Raise must not return when it is null.
const ModelRecord& CQorModelsBase::RequireModel(std::int16_t index) {
  const auto* record = LookupModelRecord(index);
  if (!record) error_.Raise(com::E_FAIL, "The model record {} does not exist.", index);
  return *record;
}

const OptionRecord& CQorModelsBase::RequireOption(std::string_view keyword) {
  const auto* record = FindOption(keyword);
  if (!record) error_.Raise(com::E_FAIL, "The option {} is not in the options table.", com::QuotedText(keyword));
  return *record;
}

// An index with no record selects 0 instead of failing: SelectModel(7) with no row 7 leaves
// current_ at 0.
void CQorModelsBase::SelectModel(std::int16_t index) {
  Reported([&] { current_ = LookupModelRecord(index) ? index : 0; });
}

void CQorModelsBase::SetModel(std::string_view name) {
  Reported([&] { current_ = ModelIndex(name); });
}

std::string CQorModelsBase::ModelName(std::int16_t index) {
  return Reported([&] { return std::string(RequireModel(index).name); });
}

std::string CQorModelsBase::CurrentModelName() {
  return Reported([&] { return std::string(RequireModel(current_).name); });
}

// Scans 0 through NumberOfModels inclusive and skips indices with no record. It returns 0 when no
// name matches, so 0 means both "not found" and row 0. This is why the supported checks below
// require an index of at least 1.
std::int16_t CQorModelsBase::ModelIndex(std::string_view name) {
  return Reported([&]() -> std::int16_t {
    const auto last = NumberOfModels();
    for (std::int16_t i = 0; i <= last; ++i) {
      const auto* record = LookupModelRecord(i);
      if (record && record->name == name) return i;
    }
    return 0;
  });
}

std::int16_t CQorModelsBase::CurrentModel() { return current_; }

std::int16_t CQorModelsBase::NumberOfModels() {
  return Reported([&]() -> std::int16_t { RaiseNotOverridden("CQorModelsBase::NumberOfModels"); });
}

std::uint8_t CQorModelsBase::CurrentProfile() {
  return Reported([&] { return RequireModel(current_).profile; });
}

bool CQorModelsBase::IsModelRecord(std::int16_t index) {
  return Reported([&] { return LookupModelRecord(index) != nullptr; });
}

// A name is supported only when its index lies in 1..NumberOfModels. A name that matches only row
// 0, or no row at all, gives index 0 and so false.
bool CQorModelsBase::IsSupportedModelName(std::string_view name) {
  return Reported([&] {
    const auto index = ModelIndex(name);
    return index >= 1 && index <= NumberOfModels();
  });
}

bool CQorModelsBase::IsSupportedModel() {
  return Reported([&] { return current_ >= 1 && current_ <= NumberOfModels(); });
}

bool CQorModelsBase::IsCurrentModel(std::int16_t index) { return index == current_; }

bool CQorModelsBase::IsCurrentModelName(std::string_view name) {
  return Reported([&] { return RequireModel(current_).name == name; });
}

// An unknown keyword returns null and changes nothing. RemoveOption and HasOption instead raise
// through RequireOption.
const OptionRecord* CQorModelsBase::AddOption(std::string_view keyword) {
  return Reported([&] {
    const auto* record = FindOption(keyword);
    if (record) options_ |= record->bit;
    return record;
  });
}

void CQorModelsBase::SetOptions(std::string_view) {
  Reported([&] { RaiseNotOverridden("CQorModelsBase::SetOptions"); });
}

void CQorModelsBase::RemoveOption(std::string_view keyword) {
  // Clearing a bit that is not set leaves options_ unchanged.
  Reported([&] { options_ &= ~RequireOption(keyword).bit; });
}

void CQorModelsBase::ClearOptions() { options_ = 0; }

bool CQorModelsBase::HasOption(std::string_view keyword) {
  return Reported([&] { return (options_ & RequireOption(keyword).bit) != 0; });
}

// Lists the names of rows 1..NumberOfModels in order, leaving out row 0. A missing row in that
// range raises through RequireModel. When NumberOfModels is below 1 the list is empty.
std::vector<std::string> CQorModelsBase::SupportedModels() {
  return Reported([&] {
    std::vector<std::string> names;
    const auto last = NumberOfModels();
    for (std::int16_t i = 1; i <= last; ++i) names.emplace_back(RequireModel(i).name);
    return names;
  });
}

// Walks the option rows from 0 until the first null and keeps each row whose bit overlaps
// options_. Two rows that share a bit are therefore both listed once that bit is set.
std::vector<std::string> CQorModelsBase::InstalledOptions() {
  return Reported([&] {
    std::vector<std::string> descriptions;
    for (std::int16_t i = 0; const auto* record = LookupOptionRecord(i); ++i)
      if (options_ & record->bit) descriptions.emplace_back(record->description);
    return descriptions;
  });
}

const ModelRecord* CQorModelsBase::LookupModelRecord(std::int16_t) {
  return Reported([&]() -> const ModelRecord* { RaiseNotOverridden("CQorModelsBase::LookupModelRecord"); });
}

const OptionRecord* CQorModelsBase::LookupOptionRecord(std::int16_t) {
  return Reported([&]() -> const OptionRecord* { RaiseNotOverridden("CQorModelsBase::LookupOptionRecord"); });
}

// Returns the first row whose keyword equals the argument exactly, case included. If no row
// matches it returns null.
const OptionRecord* CQorModelsBase::FindOption(std::string_view keyword) {
  return Reported([&]() -> const OptionRecord* {
    for (std::int16_t i = 0; const auto* record = LookupOptionRecord(i); ++i)
      if (record->keyword == keyword) return record;
    return nullptr;
  });
}

}  // namespace server
