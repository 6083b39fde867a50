// The data connection of the word processor: its toolbar (connect, settings, screen image,
// help), status text, cursor and help. No measurement data is written into a document, so
// the data members fail with kNotInWordProcessor, and nothing is kept in the document.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "control/dataconnection.h"

namespace control {

// What the word processor's data members fail with, with no description of their own.
inline constexpr com::HRESULT kNotInWordProcessor = com::make_hresult(0x80040005);

class WordDataConnection final : public DataConnection {
 public:
  explicit WordDataConnection(ConnectionServices services = {});

  com::HRESULT SavedDataCValue(SavedDataCvalues* value) override;
  com::HRESULT DoDataTransfer(bool& immed, com::Date& startDate, std::int32_t& num_samples,
                              std::int32_t& intervalInSeconds, bool* confirmed) override;
  com::HRESULT DoPictureTransfer() override;
  // Runs again on every call: the connection moves to the application's active document.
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

  // Saved = true on the add-in's template, so that the host does not ask to save the
  // toolbar's changes.
  [[nodiscard]] com::HRESULT MarkToolbarTemplateSaved();

 private:
  ConnectionServices services_;
  com::Ptr<com::IDispatch> app_;
  com::Ptr<com::IDispatch> server_;
  std::int32_t hdc_ = 0;
  com::Ptr<com::IDispatch> document_;
};

}  // namespace control
