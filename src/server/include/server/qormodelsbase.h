// CQorModelsBase: which instrument models the server supports, the command profile of each,
// and which options (communication interfaces) are present.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/qorerrorobject.h"

namespace server {

struct ModelRecord {
  std::string_view name;
  std::uint8_t profile;
};

struct OptionRecord {
  std::uint32_t bit;
  std::string_view description;
  std::string_view keyword;
};

// The derived classes supply the tables through the lookups; the base keeps the state. The
// virtual functions are declared in their slot order (slot 0 is the destructor), which the
// derived tables and their users rely on. Failures report through the error object and throw.
class CQorModelsBase {
 public:
  virtual ~CQorModelsBase();

  // Makes the record current; record 0 (the generic one) when the record does not exist.
  virtual void SelectModel(std::int16_t index);
  virtual void SetModel(std::string_view name);
  virtual std::string ModelName(std::int16_t index);
  virtual std::string CurrentModelName();
  // The first record 0 to NumberOfModels with exactly this name; 0 when there is none.
  virtual std::int16_t ModelIndex(std::string_view name);
  virtual std::int16_t CurrentModel();
  // The supported models: every record but the generic record 0.
  virtual std::int16_t NumberOfModels();
  virtual std::uint8_t CurrentProfile();
  virtual bool IsModelRecord(std::int16_t index);
  virtual bool IsSupportedModelName(std::string_view name);
  virtual bool IsSupportedModel();
  virtual bool IsCurrentModel(std::int16_t index);
  virtual bool IsCurrentModelName(std::string_view name);
  // Sets the keyword's bit; no record (and no change) for a keyword that is not in the table.
  virtual const OptionRecord* AddOption(std::string_view keyword);
  // Takes the instrument's options reply.
  virtual void SetOptions(std::string_view text);
  virtual void RemoveOption(std::string_view keyword);
  virtual void ClearOptions();
  virtual bool HasOption(std::string_view keyword);
  // Names of records 1 to NumberOfModels; the connection hands them out as a text array.
  virtual std::vector<std::string> SupportedModels();
  // Description of every option record whose bit is set, in table order (records sharing a
  // bit each appear).
  virtual std::vector<std::string> InstalledOptions();
  // The record, or nullptr outside the table; never fails in a derived table.
  virtual const ModelRecord* LookupModelRecord(std::int16_t index);
  virtual const OptionRecord* LookupOptionRecord(std::int16_t index);
  virtual const OptionRecord* FindOption(std::string_view keyword);

  CQorErrorObject& ErrorObject() { return error_; }

  CQorModelsBase(const CQorModelsBase&) = delete;
  CQorModelsBase& operator=(const CQorModelsBase&) = delete;

 protected:
  // source: the ProgID of the class on whose behalf the table reports.
  explicit CQorModelsBase(std::string source = {});

  // The count is taken once the derived table exists: a base constructor cannot reach it.
  void CountModelRecords();
  std::int16_t ModelRecordCount() const { return record_count_; }

  // The failure of a table operation that the derived table has to supply.
  [[noreturn]] void RaiseNotOverridden(std::string_view operation);

  CQorErrorObject error_;

 private:
  const ModelRecord& RequireModel(std::int16_t index);
  const OptionRecord& RequireOption(std::string_view keyword);
  template <class Body>
  decltype(auto) Reported(Body&& body);

  std::int16_t current_ = 0;
  std::uint32_t options_ = 0;
  std::int16_t record_count_ = 0;
};

}  // namespace server
