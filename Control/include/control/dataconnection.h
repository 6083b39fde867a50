// DataConnection: the toolbar control's one link to its host application. The control
// creates one when it is handed the host (the spreadsheet first, then the word processor)
// and calls it for everything that touches the host: the get-data dialog and the data
// written, the toolbar buttons, status text, the busy cursor, help and the settings kept in
// the document. The host is reached late bound, by the member names of its automation model
// (CommandBars, StatusBar, Cursor, AddIns, ActiveWorkbook ...).
//
// A plain C++ interface, held by the control through std::unique_ptr: every member returns
// an HRESULT and a failure publishes its description as error information, as the runtime's
// objects do, so that the control reports it like any automation error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/ipropertybag.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "control/datatransfer.h"
#include "control/spreadsheet.h"

namespace forms {
class UiServices;
}

namespace control {

// Which connection a document saved, kept by the control beside its own properties.
enum class SavedDataCvalues : std::int32_t { NoneSaved = 0, ExcelSaved = 1, WordSaved = 2 };

// The get-data dialog: shows the settings of transfer with the application and the server
// at hand, lets the user change them and answers true for OK. The settings it changed stay
// changed on Cancel too.
using GetDataDialog =
    std::function<com::Result<bool>(com::IDispatch* app, com::IDispatch* server, DataTransfer& transfer)>;
// The transfer's spreadsheet over the host application.
using SpreadsheetFactory = std::function<std::shared_ptr<Spreadsheet>(com::Ptr<com::IDispatch> app)>;

// What a connection needs besides the host: each has a default for the running system.
struct ConnectionServices {
  std::shared_ptr<forms::UiServices> ui;  // null: forms::current_ui() at each call
  GetDataDialog get_data_dialog;  // null: "Get Data" fails with E_NOTIMPL
  SpreadsheetFactory spreadsheet;  // null: office_spreadsheet
  Clock clock = local_now;  // of the data transfer a connection creates
};

class DataConnection {
 public:
  virtual ~DataConnection() = default;

  [[nodiscard]] virtual com::HRESULT SavedDataCValue(SavedDataCvalues* value) = 0;
  // Shows the get-data dialog; confirmed is true when the user chose OK, and then the four
  // values describe the schedule of the transfer. They are left alone otherwise.
  [[nodiscard]] virtual com::HRESULT DoDataTransfer(bool& immed, com::Date& startDate, std::int32_t& num_samples,
                                                    std::int32_t& intervalInSeconds, bool* confirmed) = 0;
  [[nodiscard]] virtual com::HRESULT DoPictureTransfer() = 0;
  // Takes the host application (or, when app is null, the application of the document that
  // holds ctl, found through ctl's site), the server and the device context of the control.
  // ok is false when app is not of this connection's host kind or anything else failed.
  [[nodiscard]] virtual com::HRESULT Init(com::IDispatch* app, com::IDispatch* server, com::IUnknown* ctl,
                                          std::int32_t m_hdc, bool* ok) = 0;
  // The host application as a VARIANT; empty before Init.
  [[nodiscard]] virtual com::HRESULT get_app(com::Variant* app) = 0;
  // One data set into the host document, with the settings of the last "Get Data".
  [[nodiscard]] virtual com::HRESULT TransferDataToApp() = 0;
  [[nodiscard]] virtual com::HRESULT UpdateConnectedIconAndTooltip(bool bConnect, const std::string& hostName) = 0;
  [[nodiscard]] virtual com::HRESULT EnableToolbarButtons(bool bConnect) = 0;
  [[nodiscard]] virtual com::HRESULT EnableRepeatMeaureButtons() = 0;
  [[nodiscard]] virtual com::HRESULT EnableSingleMeaureButtons() = 0;
  // The empty text clears the status bar; a hidden status bar is left alone.
  [[nodiscard]] virtual com::HRESULT UpdateStatus(const std::string& msg) = 0;
  [[nodiscard]] virtual com::HRESULT SetBusyCursor(bool val) = 0;
  [[nodiscard]] virtual com::HRESULT WriteProperties(com::IPropertyBag* propBag) = 0;
  [[nodiscard]] virtual com::HRESULT ReadProperties(com::IPropertyBag* propBag) = 0;
  // The help of the host's add-in: the topic of contextID, or the contents for -1.
  [[nodiscard]] virtual com::HRESULT DoHelp(std::int32_t topHwnd, std::int16_t contextID) = 0;
  [[nodiscard]] virtual com::HRESULT SetInitialToolbarState() = 0;
  [[nodiscard]] virtual com::HRESULT SetInRepeatDataTransfer(bool val) = 0;
};

// The connection of a host kind, not initialised; null for NoneSaved.
std::unique_ptr<DataConnection> make_data_connection(SavedDataCvalues kind, ConnectionServices services = {});

// The connection for a host application: the spreadsheet's when it takes app, else the word
// processor's; null when neither does.
std::unique_ptr<DataConnection> choose_data_connection(com::IDispatch* app, com::IDispatch* server, com::IUnknown* ctl,
                                                       std::int32_t m_hdc, const ConnectionServices& services = {});

}  // namespace control
