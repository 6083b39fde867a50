// The data connection of the spreadsheet: "Get Data" and the transfers into the workbook
// that holds the control, the toolbar of eight buttons, and the data transfer's settings
// kept in the workbook. The toolbar is shared by every open workbook, so it follows the
// activation of ours: the application's WorkbookActivate and WorkbookDeactivate events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "com/idispatch.h"
#include "com/unknown.h"
#include "control/dataconnection.h"
#include "control/datatransfer.h"

namespace control {

class ExcelDataConnection final : public DataConnection {
 public:
  explicit ExcelDataConnection(ConnectionServices services = {});
  // Puts the toolbar back to its initial state when another workbook is active, and stops
  // listening to the application's events.
  ~ExcelDataConnection() override;
  ExcelDataConnection(const ExcelDataConnection&) = delete;
  ExcelDataConnection& operator=(const ExcelDataConnection&) = delete;

  // The settings of "Get Data"; null until Init or ReadProperties made them.
  DataTransfer* dataTransfer() const { return data_transfer_.get(); }
  bool inRepeatDataTransfer() const { return in_repeat_; }
  const std::string& workbookName() const { return workbook_name_; }

  com::HRESULT SavedDataCValue(SavedDataCvalues* value) override;
  com::HRESULT DoDataTransfer(bool& immed, com::Date& startDate, std::int32_t& num_samples,
                              std::int32_t& intervalInSeconds, bool* confirmed) override;
  com::HRESULT DoPictureTransfer() override;
  com::HRESULT Init(com::IDispatch* app, com::IDispatch* server, com::IUnknown* ctl, std::int32_t m_hdc,
                    bool* ok) override;
  com::HRESULT get_app(com::Variant* app) override;
  com::HRESULT TransferDataToApp() override;
  com::HRESULT UpdateConnectedIconAndTooltip(bool bConnect, const std::string& hostName) override;
  com::HRESULT EnableToolbarButtons(bool bConnect) override;
  com::HRESULT EnableRepeatMeaureButtons() override;
  com::HRESULT EnableSingleMeaureButtons() override;
  com::HRESULT UpdateStatus(const std::string& msg) override;
  com::HRESULT SetBusyCursor(bool val) override;
  com::HRESULT WriteProperties(com::IPropertyBag* propBag) override;
  com::HRESULT ReadProperties(com::IPropertyBag* propBag) override;
  com::HRESULT DoHelp(std::int32_t topHwnd, std::int16_t contextID) override;
  com::HRESULT SetInitialToolbarState() override;
  com::HRESULT SetInRepeatDataTransfer(bool val) override;

  // The application's events, from the sink advised in Init.
  void WorkbookActivate(com::IDispatch* book);
  void WorkbookDeactivate(com::IDispatch* book);

 private:
  class Events;
  // Init's steps; any failure leaves the connection as it was.
  com::HRESULT attach(com::IDispatch* app, com::IUnknown* ctl);
  bool is_our_workbook(com::IDispatch* book) const;
  void disconnect_events();

  ConnectionServices services_;
  com::Ptr<com::IDispatch> app_;
  com::Ptr<com::IDispatch> server_;
  std::int32_t hdc_ = 0;
  std::unique_ptr<DataTransfer> data_transfer_;
  com::Ptr<com::IDispatch> workbook_;
  std::string workbook_name_;
  bool in_repeat_ = false;
  // The host name of the last connected tooltip, for the tooltip shown again when our
  // workbook is activated (the event does not know it).
  std::string host_name_;
  com::Ptr<Events> events_;
  std::int32_t events_cookie_ = 0;
};

}  // namespace control
