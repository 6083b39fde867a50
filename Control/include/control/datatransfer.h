// DataTransfer: the settings of one "Get Data" and the work it does. One DoDataTransfer
// reads the waveform and the chosen items of the instrument mode from the automation server
// (late-bound) and writes them, with headings and engineering units, into a new sheet of
// the spreadsheet; the settings travel with the document through its property bag.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/ipropertybag.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "control/annotationtrees.h"
#include "control/spreadsheet.h"

namespace forms {
class UiServices;
}

namespace control {

// The clock of the transfer names and dates: the local date and time.
using Clock = std::function<com::Date()>;
com::Date local_now();

// The settings, in the order the control declares them, with the values of a new object.
struct DataTransferSettings {
  com::Ptr<com::ICollection> eye_mask_annotations;  // what may be written in eye/mask mode
  com::Ptr<com::ICollection> oscilloscope_annotations;  // in oscilloscope mode
  com::Ptr<com::ICollection> tdr_annotations;  // in TDR/TDT mode
  bool immediately = false;  // repetitions start at once
  std::int32_t interval = 0;  // seconds between repetitions
  std::int32_t num_samples = 1;  // number of repetitions
  com::Date start_date{};  // first repetition when not immediately
  bool make_excel_graph = true;  // the chart after the waveform
  bool include_eng_units = false;  // numbers in "0.00E+00" ("Use Scientific Notation")
  std::int32_t duration = 0;  // repetition length as a duration
  bool samples_specified_as_duration = false;
  bool get_repeated_data = false;
  bool oscilloscope_items_selected = false;  // bookkeeping of the get-data dialog, down to list_index_save
  bool eye_mask_items_selected = false;
  bool tdr_items_selected = false;
  std::int32_t instrument_mode = 0;  // the mode the settings were made for
  com::Ptr<com::ICollection> channels;
  std::int32_t channel = 0;  // channel or response (1 to 4) whose data is written
  std::string channel_name;
  bool channel_is_response = false;
  std::int32_t module = 0;  // module and response arguments of the TDR queries
  std::int32_t resp = 0;
  bool include_screen_shot = false;  // eye/mask mode: the screen picture beside the data
  bool tdr_rise_time_checked = false;
  std::int16_t list_index_save = 0;
};

class DataTransfer {
 public:
  // The settings of a new object with the three default trees.
  explicit DataTransfer(Clock clock = local_now);

  DataTransferSettings settings;

  // The top-left cell of the output, as the spreadsheet addresses it ("B3").
  const std::string& startCell() const { return state_.start_cell; }
  void put_startCell(std::string cell) { state_.start_cell = std::move(cell); }

  // Reads every key with its default for a missing one; a value that does not convert
  // fails with its key named and changes nothing.
  [[nodiscard]] com::HRESULT ReadProperties(com::IPropertyBag* bag);
  [[nodiscard]] com::HRESULT WriteProperties(com::IPropertyBag* bag) const;

  // One complete transfer into a new sheet of the application's active workbook. A failing
  // call of the server or the spreadsheet ends it with that call's code and error
  // information; what was written stays. A changed instrument mode is only reported, through
  // ui, and the settings' mode is kept.
  [[nodiscard]] com::HRESULT DoDataTransfer(Spreadsheet& app, com::IDispatch* server, forms::UiServices& ui);

  // Where the screen picture of eye/mask mode is written for the spreadsheet to take; the
  // file is removed afterwards. By default the temporary picture file, claimed for each
  // transfer (claim_temp_picture_file); without a source, or when it gives no name, the
  // picture is left out.
  void set_picture_file_source(std::function<std::string()> source) { picture_file_ = std::move(source); }

  // What the last transfer wrote, for its caller.
  const std::string& measurementTime() const { return state_.measurement_time; }
  const std::string& sheetName() const { return sheet_name_; }

 private:
  // The cell pointers and values of the last transfer that are kept with the settings.
  struct Persisted {
    std::string start_cell;
    std::int32_t start_column = 1;
    std::int32_t start_row = 1;
    double start_frequency = 0;
    double stop_frequency = 0;
    std::string measurement_time;
  };
  // Visits every persisted key in writing order with its field and read default.
  template <class Settings, class State, class Visit>
  static com::HRESULT each_property(Settings& settings, State& state, com::Date now, Visit&& visit);

  Clock clock_;
  Persisted state_;
  std::string sheet_name_;
  std::function<std::string()> picture_file_;
};

}  // namespace control
