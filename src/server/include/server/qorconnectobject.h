// CQorConnectObject: the server's one connection to one instrument through an I/O component.
//
// It creates or adopts the component, identifies the instrument ("*IDN?"), verifies the
// identity the caller asked for, learns model and options into the command table's models
// table, and offers the sends and queries through which the rest of the server talks to
// the instrument. A typical client:
//
//   server::CCommands47310 commands;
//   server::CQorConnectObject connection;
//   connection.PutCommands(&commands);
//   connection.CreateIO("GPIB0::7::INSTR", std::nullopt);   // or with "QorIONI488.GPIB"
//   connection.put_Timeout(10000);
//   connection.put_DetectDeviceErrors(com::VARIANT_TRUE);
//   std::string model;
//   if (com::failed(connection.ConnectInstrument(&model))) ...   // description in the error info
//
// Every virtual operation is an automation-style entry: it returns an HRESULT, publishes a
// layered description on failure and lets no exception out. Their order is the order of the
// operation table, which the core relies on: add operations at the end only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/iio.h"
#include "io/ireadobject.h"
#include "io/qoriomanager.h"
#include "server/entry.h"
#include "server/progids.h"
#include "server/qorcommandsbase.h"
#include "server/qorerrorobject.h"
#include "server/qorresourcesproxy.h"

namespace server {

class CQorConnectObject {
 public:
  // Creates an I/O component of a ProgID, by default through the class registry. Without a
  // ProgID the I/O utilities' manager chooses the ProgID by the connection name's prefix and
  // creates the component through the same factory.
  using ComponentFactory = std::function<com::Result<com::Ptr<io::IIO>>(std::string_view prog_id)>;
  static ComponentFactory RegistryComponentFactory();

  static constexpr std::int32_t kDefaultTimeout = 5000;

  // source: the ProgID of the class on whose behalf the connection reports (the core's).
  explicit CQorConnectObject(std::string source = std::string(kCore47310ProgID),
                             ComponentFactory components = RegistryComponentFactory());

  // --- operation table (slots 0 to 34) -------------------------------------------
  // Either argument may be absent; see the reuse rules in the implementation.
  virtual com::HRESULT CreateIO(const std::optional<std::string>& connection_name,
                                const std::optional<std::string>& io_prog_id);                   // 0
  virtual com::HRESULT ConnectInstrument(std::string* model);                                    // 1
  virtual com::HRESULT Close();                                                                  // 2
  virtual com::HRESULT CloseAndRelease();                                                        // 3
  virtual com::HRESULT Send(std::string_view command, const com::Variant& value);                // 4
  virtual com::HRESULT Send(std::string_view command, std::int32_t value);                       // 5
  virtual com::HRESULT Send(std::string_view command);                                           // 6
  virtual com::HRESULT Query(std::string_view command, com::Variant* value);                     // 7
  virtual com::HRESULT Query(std::string_view command, std::string* value);                      // 8
  virtual com::HRESULT Query(std::string_view command, double* value);                           // 9
  virtual com::HRESULT Query(std::string_view command, std::int32_t* value);                     // 10
  virtual com::HRESULT put_IO(com::IUnknown* io);                                                // 11
  virtual com::HRESULT get_IO(com::Ptr<com::IUnknown>* io);                                      // 12
  // The next response of the instrument, as a read object or as the field list over it.
  virtual com::HRESULT get_ReadObject(com::Ptr<io::IReadObject>* reply);                         // 13
  virtual com::HRESULT get_ReadObject(com::Ptr<io::IFieldList>* fields);                         // 14
  virtual com::HRESULT get_IOProgID(std::string* prog_id);                                       // 15
  virtual com::HRESULT get_ConnectionName(std::string* name);                                    // 16
  virtual com::HRESULT get_ConnectedStatus(com::VariantBool* connected);                         // 17
  virtual com::HRESULT get_ConnectedModel(std::string* model);                                   // 18
  virtual com::HRESULT get_DetectDeviceErrors(com::VariantBool* on);                             // 19
  virtual com::HRESULT put_DetectDeviceErrors(com::VariantBool on);                              // 20
  virtual com::HRESULT get_Timeout(std::int32_t* ms);                                            // 21
  virtual com::HRESULT put_Timeout(std::int32_t ms);                                             // 22
  // Before connecting: the identity to verify (empty or absent: not verified); after: the
  // instrument's. The setters fail while connected.
  virtual com::HRESULT get_InstrumentManufacturer(std::string* text);                            // 23
  virtual com::HRESULT put_InstrumentManufacturer(const std::optional<std::string>& text);       // 24
  virtual com::HRESULT get_InstrumentModel(std::string* text);                                   // 25
  virtual com::HRESULT put_InstrumentModel(const std::optional<std::string>& text);              // 26
  virtual com::HRESULT get_InstrumentSerialNumber(std::string* text);                            // 27
  virtual com::HRESULT put_InstrumentSerialNumber(const std::optional<std::string>& text);       // 28
  virtual com::HRESULT get_InstrumentFirmwareVersion(std::string* text);                         // 29
  virtual com::HRESULT put_InstrumentFirmwareVersion(const std::optional<std::string>& text);    // 30
  // A one-dimensional array of texts: the installed options' descriptions.
  virtual com::HRESULT get_InstrumentOptions(com::Variant* options);                             // 31
  virtual com::HRESULT VerifyOption(std::string_view keyword, com::VariantBool* present);        // 32
  virtual com::HRESULT VerifyDevice(const std::optional<std::string>& model,
                                    const std::optional<std::string>& firmware_version,
                                    const std::optional<std::string>& serial_number,
                                    com::VariantBool* matches);                                  // 33
  // One entry of the instrument's error queue.
  virtual com::HRESULT QueryInstrumentError(std::int32_t* number, std::string* message);         // 34

  virtual ~CQorConnectObject();

  // --- internal operations: they report and throw HResultError ------------------------
  // After a successful instrument operation: turns the event status register's error bits
  // into a failure, when DetectDeviceErrors is on.
  void CheckForDeviceErrors();
  // Lengthens the component's timeout by extra ms for one long exchange.
  void ExtendTimeout(std::int32_t extra);
  // Undoes ExtendTimeout. Returns the component's code instead of throwing, so that it can
  // run on the way out of a failed exchange.
  [[nodiscard]] com::HRESULT RestoreTimeout() noexcept;
  // True for a one-dimensional byte array that holds a complete definite-length block.
  static bool IsDefiniteLengthBlock(const com::Variant& value) noexcept;
  // Guards, each E_UNEXPECTED (the code also becomes hr's).
  void RequireIO(ResultVar& hr);
  void RequireCommands(ResultVar& hr);
  void RequireConnection(ResultVar& hr);
  // Forgets the connection and the component after a failure; never fails.
  void CleanUpInstrumentConnection() noexcept;

  // The command table (with its models table) of the owner; not owned here.
  void PutCommands(CQorCommandsBase* commands) noexcept { commands_ = commands; }
  CQorCommandsBase* Commands() const noexcept { return commands_; }
  bool Connected() const noexcept { return connected_; }
  bool TimeoutExtended() const noexcept { return timeout_extended_; }
  CQorErrorObject& ErrorObject() noexcept { return error_; }
  CQorResourcesProxy& ResourcesProxy() noexcept { return resources_; }

  CQorConnectObject(const CQorConnectObject&) = delete;
  CQorConnectObject& operator=(const CQorConnectObject&) = delete;

 private:
  // Manufacturer, model, serial number, firmware version: the fields of "*IDN?" in order.
  using Identity = std::array<std::optional<std::string>, 4>;

  [[noreturn]] void Raise(ResultVar& hr, com::HRESULT code, std::string_view message);
  // As Raise, with the callee's description kept below the message.
  [[noreturn]] void RaiseAbove(ResultVar& hr, com::HRESULT code, std::string_view message);
  bool Reusable(const std::optional<std::string>& connection_name, const std::optional<std::string>& io_prog_id);
  void ReconnectLoaded(ResultVar& hr);
  void LoadByProgID(const std::string& prog_id, ResultVar& hr);
  void LoadByManager(ResultVar& hr);
  com::Ptr<io::IReadObject> Identify(ResultVar& hr);
  Identity ReadIdentity(io::IReadObject& reply, ResultVar& hr);
  static std::string NotAnIdentity(io::IReadObject& reply);
  void VerifyIdentity(const Identity& actual, ResultVar& hr);
  void ReadOptions(ResultVar& hr);
  com::Ptr<io::IReadObject> ReadReply(ResultVar& hr);
  com::Variant Exchange(std::string_view command, ResultVar& hr);
  void WriteWithValue(std::string_view command, const com::Variant& value, ResultVar& hr);
  template <class Out, class Convert>
  com::HRESULT QueryAs(std::string_view command, Out* value, std::string_view shown, Convert&& convert);
  com::HRESULT GetIdentity(std::size_t field, std::string* text);
  com::HRESULT PutIdentity(std::size_t field, const std::optional<std::string>& text);

  CQorErrorObject error_;
  CQorResourcesProxy resources_;
  com::Ptr<io::IIO> io_;
  CQorCommandsBase* commands_ = nullptr;
  ComponentFactory components_;
  std::optional<std::string> connection_name_;
  std::optional<std::string> io_prog_id_;
  bool connected_ = false;
  Identity identity_;
  bool detect_device_errors_ = false;
  bool timeout_extended_ = false;
  std::int32_t timeout_ = kDefaultTimeout;
};

}  // namespace server
