/*
 * Holds the settings of a data transfer, saves and restores them through a property bag, and
 * writes one transfer of instrument data into a new worksheet. DataTransfer owns the settings and
 * the persisted start position. each_property lists every saved key with its field and fallback
 * once, so reading and writing visit the same keys in the same order. DoDataTransfer prepares the
 * sheet and hands the settings to a short-lived Transfer, which asks the server for waveforms and
 * measures, writes them through a TransferWriter and adds a chart or a screen picture by mode.
 * Failures inside a transfer travel as TransferFailure and become DoDataTransfer's HRESULT, except
 * for the screen picture, which swallows its own.
 */
#include "control/datatransfer.h"

#include <fmt/format.h>
#include <array>
#include <ctime>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "com/errorinfo.h"
#include "control/annotationitems.h"
#include "control/serverclient.h"
#include "control/temppicturefile.h"
#include "control/transferfailure.h"
#include "control/transferwriter.h"
#include "forms/ui_services.h"

namespace control {

// Local wall-clock time as a com::Date. tm counts years from 1900 and months from 0, so tm_mon 0
// becomes month 1. If from_civil refuses the fields, a default Date is returned instead of an
// error.
com::Date local_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto date = com::Date::from_civil(
      {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
  return date ? *date : com::Date{};
}

// Fresh settings start with each mode's default annotation tree and an empty channel list.
// each_property names no annotation tree, so ReadProperties and WriteProperties never touch these
// trees.
DataTransfer::DataTransfer(Clock clock) : clock_(std::move(clock)), picture_file_(claim_temp_picture_file) {
  settings.eye_mask_annotations = com::Ptr<com::ICollection>(default_annotation_tree(InstrumentMode::eye));
  settings.oscilloscope_annotations = com::Ptr<com::ICollection>(default_annotation_tree(InstrumentMode::oscilloscope));
  settings.tdr_annotations = com::Ptr<com::ICollection>(default_annotation_tree(InstrumentMode::tdr));
  settings.channels = com::Ptr<com::ICollection>(com::make<com::Collection>());
}

// ---- Persistence ----

template <class Settings, class State, class Visit>
com::HRESULT DataTransfer::each_property(Settings& s, State& p, com::Date now, Visit&& visit) {
  // Sixteen keys are visited in the fixed order below. A fallback is what a read uses for a
  // missing key, and its type picks the value_as overload. Once a visit fails, the guard in key
  // skips all later keys and that first failure is returned.
  com::HRESULT hr = com::S_OK;
  auto key = [&](std::string_view name, auto& field, auto fallback) {
    if (com::succeeded(hr)) hr = visit(name, field, std::move(fallback));
  };
  key("DataConnectionPropstartCell", p.start_cell, std::string("A1"));
  key("DataConnectionPropstartColumn", p.start_column, std::int32_t{1});
  key("DataConnectionPropstartRow", p.start_row, std::int32_t{1});
  key("DataConnectionPropstartFrequency", p.start_frequency, 0.0);
  key("DataConnectionPropstopFrequency", p.stop_frequency, 0.0);
  key("DataConnectionPropmeasurementTime", p.measurement_time, std::string());
  key("DataConnectionPropimmediately", s.immediately, true);
  key("DataConnectionPropinterval", s.interval, std::int32_t{0});
  key("DataConnectionPropnumSamples", s.num_samples, std::int32_t{1});
  // The start date falls back to the caller's now, which is clock_() on read and an unused default
  // Date on write.
  key("DataConnectionPropstartDate", s.start_date, now);
  key("DataConnectionPropmakeExcelGraph", s.make_excel_graph, true);
  key("DataConnectionPropincludeEngUnits", s.include_eng_units, true);
  key("DataConnectionPropduration", s.duration, std::int32_t{0});
  key("DataConnectionPropsamplesSpecifiedAsDuration", s.samples_specified_as_duration, false);
  key("DataConnectionPropgetRepeatedData", s.get_repeated_data, false);
  key("DataConnectionPropincludeScreenShot", s.include_screen_shot, true);
  return hr;
}

namespace {

// The overload is chosen by the fallback's type, so each key is converted to its field's type; a
// std::string fallback binds to the const std::string& one.
com::Result<std::string> value_as(const com::Variant& v, const std::string&) { return v.to_text(); }
com::Result<std::int32_t> value_as(const com::Variant& v, std::int32_t) { return v.to_i4(); }
com::Result<double> value_as(const com::Variant& v, double) { return v.to_r8(); }
com::Result<bool> value_as(const com::Variant& v, bool) { return v.to_bool(); }
com::Result<com::Date> value_as(const com::Variant& v, com::Date) { return v.to_date(); }

com::HRESULT unreadable(com::HRESULT hr, std::string_view key) {
  return com::report_error(hr, fmt::format("The saved setting '{}' does not hold a value of its kind.", key));
}

}  // namespace

com::HRESULT DataTransfer::ReadProperties(com::IPropertyBag* bag) {
  if (!bag) return com::report_error(com::E_POINTER, "There are no saved settings to read.");
  // The read works on copies so that a failing key leaves settings and state_ exactly as they
  // were; the copies are moved in only after all sixteen keys are read.
  DataTransferSettings settings_read = settings;
  Persisted state_read = state_;
  com::HRESULT hr = each_property(settings_read, state_read, clock_(),
                                  [&](std::string_view key, auto& field, auto fallback) -> com::HRESULT {
                                    com::Variant value(fallback);
                                    com::HRESULT read = bag->Read(key, &value);
                                    // E_INVALIDARG from Read is taken as a key absent from the
                                    // bag: the field gets its fallback and reading goes on. Any
                                    // other failure stops the read.
                                    if (read == com::E_INVALIDARG) {
                                      field = std::move(fallback);
                                      return com::S_OK;
                                    }
                                    if (com::failed(read)) return unreadable(read, key);
                                    auto converted = value_as(value, fallback);
                                    if (!converted) return unreadable(converted.hr(), key);
                                    field = std::move(*converted);
                                    return com::S_OK;
                                  });
  if (com::failed(hr)) return hr;
  settings = std::move(settings_read);
  state_ = std::move(state_read);
  return com::S_OK;
}

com::HRESULT DataTransfer::WriteProperties(com::IPropertyBag* bag) const {
  if (!bag) return com::report_error(com::E_POINTER, "There is no place to save the settings in.");
  // Writes each field as a Variant of its own type and ignores the fallbacks. It stops at the
  // first failing Write, and keys already written stay in the bag.
  return each_property(settings, state_, com::Date{}, [&](std::string_view key, const auto& field, const auto&) {
    return bag->Write(key, com::Variant(field));
  });
}

// ---- One transfer ----

namespace {

constexpr std::int32_t kScatter = -4169;
constexpr std::int32_t kScatterSmoothNoMarkers = 73;
constexpr std::int32_t kMetafile = 4;
constexpr double kPointsPerInch = 72;
// The screen picture: 640 by 480 pixels at the size they have on the screen.
constexpr double kPictureWidth = 640;
constexpr double kPictureHeight = 480;

// Does the writing for one transfer and lives only inside DoDataTransfer. It holds references to
// the settings, the spreadsheet and the server, so it must not outlive that call.
class Transfer {
 public:
  Transfer(const DataTransferSettings& s, Spreadsheet& app, const ServerClient& server, CellIndex start, com::Date now,
           std::function<std::string()> picture_file)
      : s_(s),
        app_(app),
        server_(server),
        start_column_(start.column),
        out_(app, start, s.include_eng_units),
        items_{out_,
               server_,
               s.channel,
               s.channel_is_response,
               s.module,
               s.resp,
               static_cast<InstrumentMode>(s.instrument_mode),
               now,
               {}},
        picture_file_(std::move(picture_file)) {}

  // Modes other than these three write nothing. The eye mode reads no waveform, so it gets no
  // chart. The oscilloscope always takes channel data, while TDR takes the response when
  // channel_is_response is set.
  void run(const std::string& sheet_name, std::int32_t ppi) {
    switch (s_.instrument_mode) {
      case static_cast<std::int32_t>(InstrumentMode::oscilloscope):
        server_.call("Utilities.setSource", {com::Variant(source("CHAN"))});
        waveform();
        walk(s_.oscilloscope_annotations.get());
        if (s_.make_excel_graph) chart(sheet_name);
        break;
      case static_cast<std::int32_t>(InstrumentMode::eye):
        walk(s_.eye_mask_annotations.get());
        if (s_.include_screen_shot) screen_picture(ppi);
        break;
      case static_cast<std::int32_t>(InstrumentMode::tdr):
        server_.call("Utilities.setSource", {com::Variant(source(s_.channel_is_response ? "RESP" : "CHAN"))});
        waveform();
        walk(s_.tdr_annotations.get());
        if (s_.make_excel_graph) chart(sheet_name);
        break;
      default: break;
    }
  }

  const TransferWriter& out() const { return out_; }

 private:
  std::string source(std::string_view kind) const {
    // Channel 3 with kind "CHAN" gives "CHAN3"; channels outside 1 to 4 give an empty source
    // string.
    return s_.channel >= 1 && s_.channel <= 4 ? fmt::format("{}{}", kind, s_.channel) : std::string();
  }

  void waveform() {
    // points_ must be read before chart runs, because the chart sizes its source range from it.
    points_ = server_.number("GetAcquisitionPoints");
    server_.call("Digitize");
    // blocks_ counts the data columns after the time column, and chart uses it as the column
    // offset of its last column.
    blocks_ = 0;
    com::Variant time, data;
    server_.call("GetWaveformData",
                 {com::Variant(s_.channel), com::Variant(std::int32_t{s_.channel_is_response ? 1 : 0}),
                  com::Variant::by_ref(&time), com::Variant::by_ref(&data)});
    // Time comes first, then data: chart reads its scale limits from the first column written.
    block(time);
    block(data);
    ++blocks_;
  }

  void block(const com::Variant& column) {
    const com::SafeArray* table = column.array_if();
    // A column that is no SafeArray ends the transfer with DISP_E_TYPEMISMATCH and a description.
    if (!table)
      throw TransferFailure{
          com::report_error(com::DISP_E_TYPEMISMATCH, "The server's waveform data is not a table of values.")};
    // Each block goes where the writer now stands. The returned range is then widened, centred
    // and, with engineering units, given scientific number format.
    CellRange range = out_.WriteArrayBlock(*table);
    out_.widen(range, 2);
    check(app_.put_HorizontalAlignment(range, kAlignCenter));
    if (s_.include_eng_units) check(app_.put_NumberFormat(range, kScientificFormat));
  }

  void walk(com::ICollection* tree) {
    // The whole tree is read first, so a malformed tree fails before any measure is written.
    auto groups = check(read_annotation_tree(tree));
    out_.widen(CellRange::cell({out_.row(), out_.column()}), 3.5);
    for (const auto& group : groups) {
      // Disabled groups get no header and none of their items.
      if (!group.enabled) continue;
      out_.WriteGroupHeader(group_heading(group.name, s_.channel, s_.channel_is_response));
      write_group_items(items_, group);
    }
    // screen_picture places the picture relative to the column the writer holds after this step.
    out_.next_column();
  }

  static std::optional<std::int32_t> marker_color(const DataTransferSettings& s) {
    // A response takes the first entry whatever the channel; channel 3 takes kColors[2]; any other
    // channel gives no colour.
    static constexpr std::array<std::int32_t, 4> kColors{27, 10, 41, 7};
    if (s.channel_is_response) return kColors[0];
    if (s.channel >= 1 && s.channel <= 4) return kColors[static_cast<std::size_t>(s.channel - 1)];
    return std::nullopt;
  }

  void chart(const std::string& sheet_name) {
    ChartSpec spec;
    std::int32_t r = out_.start_row();
    std::int32_t c = start_column_;  // the time column
    // The chart type follows the mode the server reports now, not the saved setting.
    spec.chart_type = server_.number("GetInstrumentMode") == static_cast<std::int32_t>(InstrumentMode::tdr)
                          ? kScatterSmoothNoMarkers
                          : kScatter;
    // Example: with start row 1, column 1, 500 points and one block, the source is rows 2 to 501
    // and columns 1 to 2, time then data.
    spec.source = {{r + 1, c}, {r + points_, c + blocks_}};
    spec.title = fmt::format("Ormelin ZDX ({})", server_.word("Utilities.InstrumentModel"));
    auto y_units = server_.word("Utilities.WaveformYUnits");
    // Units starting with V or W get a titled value axis; any other unit gives an empty title.
    spec.value_axis_title = y_units.starts_with('V') ? "Voltage (V)" : y_units.starts_with('W') ? "Power (W)" : "";
    // The scale limits are the first and last time values, read back from the sheet.
    spec.minimum_scale = check(check(app_.get_Value(CellRange::cell({r + 1, c}))).to_r8());
    spec.maximum_scale = check(check(app_.get_Value(CellRange::cell({r + points_, c}))).to_r8());
    spec.location_sheet = sheet_name;
    spec.marker_color_index = marker_color(s_);
    // Screen updating is restored to its earlier value before AddChart's result is checked, so a
    // failed chart does not leave updating off.
    bool was = check(app_.get_ScreenUpdating());
    check(app_.put_ScreenUpdating(false));
    com::HRESULT hr = app_.AddChart(spec);
    (void)app_.put_ScreenUpdating(was);
    check(hr);
  }

  // The picture is an extra: when any step fails it is left out and the transfer goes on.
  void screen_picture(std::int32_t ppi) {
    // When the busy cursor cannot be set, the picture is skipped entirely.
    if (com::failed(app_.put_Cursor(kCursorWait))) return;
    std::string file;
    try {
      if (picture_file_) file = picture_file_();
      // An empty file name or a ppi of zero or less skips the picture; a ppi of 0 would divide by
      // zero below.
      if (!file.empty() && ppi > 0) {
        server_.call("SaveScreenImage", {com::Variant(file), com::Variant(kMetafile)});
        // Example: at 96 pixels per inch the 640 by 480 picture becomes 480 by 360 points.
        double width = kPictureWidth / ppi * kPointsPerInch;
        double height = kPictureHeight / ppi * kPointsPerInch;
        std::int32_t r = out_.start_row();
        std::int32_t col = out_.column();
        // The picture is anchored one row below the start row and two columns right of the
        // writer's column.
        check(app_.AddPicture(file, {{r + 1, col + 2}, {r + 2, col + 3}}, width, height));
      }
    } catch (const TransferFailure&) {
      // The failure's error info is cleared, so it does not stay published after a transfer that
      // goes on and succeeds.
      com::clear_error_info();
    }
    // The temporary file is removed whether or not the picture was placed, and a failed remove is
    // ignored.
    if (!file.empty()) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
    // Unlike a failure of the picture, a busy cursor left behind would be noticed.
    (void)app_.put_Cursor(kCursorDefault);
  }

  const DataTransferSettings& s_;
  Spreadsheet& app_;
  const ServerClient& server_;
  std::int32_t start_column_;
  TransferWriter out_;
  ItemContext items_;
  std::function<std::string()> picture_file_;
  std::int32_t points_ = 0;
  std::int32_t blocks_ = 0;
};

}  // namespace

// Adds a worksheet named from the transfer time, resolves the start cell, runs one Transfer and
// records where it ended. state_ fields set before a failure keep their new values.
com::HRESULT DataTransfer::DoDataTransfer(Spreadsheet& app, com::IDispatch* server_object, forms::UiServices& ui) {
  if (!server_object) return com::report_error(com::E_POINTER, "There is no instrument server to take the data from.");
  try {
    ServerClient server{com::Ptr<com::IDispatch>(server_object)};
    // A mode change on the instrument only shows a message; the transfer still runs with the
    // settings of the saved mode.
    if (server.number("GetInstrumentMode") != settings.instrument_mode) {
      forms::Message changed;
      changed.text = "error, mode has changed";
      ui.message_box(changed);
    }
    check(app.WorksheetsAdd());
    com::Date now = clock_();
    state_.measurement_time = com::format_date(now);
    sheet_name_ = transfer_name(now);
    check(app.put_Name(sheet_name_));
    CellIndex start = check(app.RangeCell(state_.start_cell));
    state_.start_row = start.row;
    state_.start_column = start.column;
    Transfer transfer(settings, app, server, start, now, picture_file_);
    transfer.run(sheet_name_, ui.pixels_per_inch());
    // The column the writer ended in is stored as start_column, and WriteProperties saves it with
    // the settings.
    state_.start_column = transfer.out().column();
    check(app.Select(state_.start_cell));
  } catch (const TransferFailure& failure) {
    return failure.hr;
  } catch (const std::bad_alloc&) {
    return com::report_error(com::E_OUTOFMEMORY, "There is not enough memory for the transfer.");
  }
  return com::S_OK;
}

}  // namespace control
