/*
 * Supplies the 47310 model and option tables to the model base class. The constructor counts the
 * model records, NumberOfModels reports that count less one, and both lookups return table rows by
 * index through one bounds check. Each call runs inside in_context with its own name.
 */
#include "server/models47310.h"

#include <array>

#include "server/entry.h"

namespace server {

namespace {

// Record 0 stands for any model that is not in the table.
constexpr std::array kModels{
    ModelRecord{"473XXX", 0},
    ModelRecord{"47310A", 0},
    ModelRecord{"47310B", 0},
};

// Two keywords per interface: the name an I/O component reports and the one the options
// reply uses.
constexpr std::array kOptions{
    OptionRecord{1, "RS-232 Communication", "ASRL"},
    OptionRecord{2, "GPIB Communication", "HPIB"},
    OptionRecord{1, "RS-232 Communication", "RS232"},
    OptionRecord{2, "GPIB Communication", "GPIB"},
};

template <class Table>
auto* lookup(const Table& table, std::int16_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < table.size() ? &table[index] : nullptr;
}

}  // namespace

CModels47310::CModels47310(std::string source) : CQorModelsBase(std::move(source)) { CountModelRecords(); }

std::int16_t CModels47310::NumberOfModels() {
  // Reports one less than ModelRecordCount, leaving out the catch-all record 0.
  return in_context(error_, "CModels47310::NumberOfModels",
                    [&] { return static_cast<std::int16_t>(ModelRecordCount() - 1); });
}

void CModels47310::SetOptions(std::string_view text) {
  in_context(error_, "CModels47310::SetOptions", [&] {
    // Adds the options text only under profile 0; any other current profile raises E_FAIL and
    // nothing is added.
    if (const auto profile = CurrentProfile(); profile != 0)
      error_.Raise(com::E_FAIL, "The options of instrument profile {} cannot be read.", profile);
    AddOption(text);
  });
}

const ModelRecord* CModels47310::LookupModelRecord(std::int16_t index) {
  return in_context(error_, "CModels47310::LookupModelRecord", [&] { return lookup(kModels, index); });
}

const OptionRecord* CModels47310::LookupOptionRecord(std::int16_t index) {
  return in_context(error_, "CModels47310::LookupOptionRecord", [&] { return lookup(kOptions, index); });
}

}  // namespace server
