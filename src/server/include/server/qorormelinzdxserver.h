// CQorOrmelinZDXServer: the object a client creates as "QorOrmelinZDXServer.QorOrmelinZDXServer".
// It builds its own core and the first level of the tree (Channels, Measure, Utilities,
// Timebase, Response), wires the children to the core, resolves the help file of the
// installation, forwards the rest of IQorOrmelinZDXServer to the core and answers as the
// localization library's resource client. Each such object has its own core, hence its
// own connection.
//
//   auto server = com::create<server::IQorOrmelinZDXServer>("QorOrmelinZDXServer.QorOrmelinZDXServer");
//   (*server)->Connect(std::string("GPIB0::7::INSTR"), std::nullopt);
//   com::Ptr<server::IMeasure47310> measure;
//   (*server)->get_Measure(&measure);   // the same object on every call
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "com/hresult.h"
#include "com/picture.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "server/entry.h"
#include "server/interfaces47310.h"
#include "server/iqorresourceclientimpl.h"
#include "server/qorerrorobject.h"
#include "server/qorlocale.h"
#include "server/qorresourcesproxy.h"
#include "server/serverdispatch47310.h"
#include "server/serverinterfaces47310.h"

namespace server {

class CQorOrmelinZDXServer
    : public com::DispatchObject<kQorOrmelinZDXServerTable, QorResourceClient, com::ISupportErrorInfo> {
 public:
  // The folder the server is installed in, where its help file lies; none when it cannot
  // be told, which is no failure.
  using InstallFolder = std::function<std::optional<std::filesystem::path>()>;

  static constexpr std::string_view kHelpFileName = "ZDXServer.hlp";
  // The help file of every object until the installation's is known.
  static constexpr std::string_view kInitialHelpFile = "OrmelinControl.hlp";

  // The folder of the library that holds this class.
  static InstallFolder LibraryFolder();

  explicit CQorOrmelinZDXServer(InstallFolder folder = LibraryFolder());
  // Unhooks the children from this object and releases them and the core.
  ~CQorOrmelinZDXServer() override;

  // The second phase of construction, run by the class factory: builds and wires the tree.
  com::HRESULT final_construct();

  // --- IQorOrmelinZDXServer: the tree ---
  com::HRESULT get_Channels(com::Ptr<IChannels47310>* channels) override;
  com::HRESULT get_Measure(com::Ptr<IMeasure47310>* measure) override;
  com::HRESULT get_Utilities(com::Ptr<IUtilities47310>* utilities) override;
  com::HRESULT get_Timebase(com::Ptr<ITimebase47310>* timebase) override;
  com::HRESULT get_Response(com::Ptr<IResponse47310>* response) override;

  // --- IQorOrmelinZDXServer: the rest, answered by the core ---
  // clang-format off
  com::HRESULT Close() override { return Forward<&I::Close>("CQorOrmelinZDXServer::Close"); }
  com::HRESULT Connect(const std::optional<std::string>& n, const std::optional<std::string>& p) override { return Forward<&I::Connect>("CQorOrmelinZDXServer::Connect", n, p); }
  com::HRESULT get_ConnectionName(std::string* v) override { return Forward<&I::get_ConnectionName>("CQorOrmelinZDXServer::get_ConnectionName", v); }
  com::HRESULT get_ConnectedModel(std::string* v) override { return Forward<&I::get_ConnectedModel>("CQorOrmelinZDXServer::get_ConnectedModel", v); }
  com::HRESULT get_ConnectedStatus(com::VariantBool* v) override { return Forward<&I::get_ConnectedStatus>("CQorOrmelinZDXServer::get_ConnectedStatus", v); }
  com::HRESULT ReadValue(com::Variant* v, const std::string& f) override { return Forward<&I::ReadValue>("CQorOrmelinZDXServer::ReadValue", v, f); }
  com::HRESULT WriteValue(const com::Variant& v) override { return Forward<&I::WriteValue>("CQorOrmelinZDXServer::WriteValue", v); }
  com::HRESULT ReadBytes(std::int32_t* n, com::Variant* d) override { return Forward<&I::ReadBytes>("CQorOrmelinZDXServer::ReadBytes", n, d); }
  com::HRESULT WriteBytes(std::int32_t n, const com::Variant& d) override { return Forward<&I::WriteBytes>("CQorOrmelinZDXServer::WriteBytes", n, d); }
  com::HRESULT GetScreenImage(std::int32_t f, com::Ptr<com::IPicture>* p) override { return Forward<&I::GetScreenImage>("CQorOrmelinZDXServer::GetScreenImage", f, p); }
  com::HRESULT SaveScreenImage(const std::string& n, std::int32_t f) override { return Forward<&I::SaveScreenImage>("CQorOrmelinZDXServer::SaveScreenImage", n, f); }
  com::HRESULT AutoScale() override { return Forward<&I::AutoScale>("CQorOrmelinZDXServer::AutoScale"); }
  com::HRESULT Digitize() override { return Forward<&I::Digitize>("CQorOrmelinZDXServer::Digitize"); }
  com::HRESULT GetAllWaveformData(com::Variant* d, std::int32_t* s, std::int32_t* w) override { return Forward<&I::GetAllWaveformData>("CQorOrmelinZDXServer::GetAllWaveformData", d, s, w); }
  com::HRESULT GetWaveformData(std::int32_t c, std::int32_t r, com::Variant* t, com::Variant* d, std::int32_t* s, std::int32_t* w) override { return Forward<&I::GetWaveformData>("CQorOrmelinZDXServer::GetWaveformData", c, r, t, d, s, w); }
  com::HRESULT GetWaveformArrays(std::int32_t c, std::int32_t r, com::Variant* t, com::Variant* d, std::int32_t* s, std::int32_t* w) override { return Forward<&I::GetWaveformArrays>("CQorOrmelinZDXServer::GetWaveformArrays", c, r, t, d, s, w); }
  com::HRESULT GetAcquisitionPoints(std::int32_t* p) override { return Forward<&I::GetAcquisitionPoints>("CQorOrmelinZDXServer::GetAcquisitionPoints", p); }
  com::HRESULT Run() override { return Forward<&I::Run>("CQorOrmelinZDXServer::Run"); }
  com::HRESULT SingleTrigger() override { return Forward<&I::SingleTrigger>("CQorOrmelinZDXServer::SingleTrigger"); }
  com::HRESULT StopTrigger() override { return Forward<&I::StopTrigger>("CQorOrmelinZDXServer::StopTrigger"); }
  com::HRESULT GetInstrumentMode(std::int32_t* m) override { return Forward<&I::GetInstrumentMode>("CQorOrmelinZDXServer::GetInstrumentMode", m); }
  // clang-format on

  // --- QorResourceClient ---
  com::HRESULT get_CategoryId(std::string* category) override { return resource_client_.get_CategoryId(category); }
  com::HRESULT get_CountryCode(std::int32_t* country) override { return resource_client_.get_CountryCode(country); }
  com::HRESULT get_Resources(com::Ptr<com::IDispatch>* resources) override {
    return resource_client_.get_Resources(resources);
  }
  com::HRESULT putref_Resources(com::IUnknown* resources) override {
    return resource_client_.putref_Resources(resources);
  }
  com::HRESULT LoadResources(std::int32_t country) override { return resource_client_.LoadResources(country); }

  // --- ISupportErrorInfo ---
  com::HRESULT InterfaceSupportsErrorInfo(const com::Guid& iid) override;

  CQorErrorObject& ErrorObject() noexcept { return error_; }

 private:
  using I = IQorOrmelinZDXServer;

  template <auto Member, class... Args>
  com::HRESULT Forward(std::string_view context, Args&&... args) noexcept {
    return entry(error_, context, Kind::method,
                 [&](ResultVar& hr) { hr.check((RequireCore(hr)->*Member)(std::forward<Args>(args)...)); });
  }
  template <class Child>
  com::HRESULT GetChild(std::string_view context, const com::Ptr<com::IUnknown>& child, com::Ptr<Child>* out);

  I* RequireCore(ResultVar& hr);
  void BuildTree(ResultVar& hr);
  std::string ResolveHelpFile() const;
  // Gives the resources (or none) and the help file to the children and the core.
  void InstallResourcesInTree(com::IUnknown* resources, const std::string& help_file);

  CQorErrorObject error_;
  CQorResourcesProxy proxy_;
  IQorResourceClientImpl resource_client_;
  InstallFolder folder_;
  // The children in the order they are built and wired.
  com::Ptr<com::IUnknown> channels_;
  com::Ptr<com::IUnknown> measure_;
  com::Ptr<com::IUnknown> utilities_;
  com::Ptr<com::IUnknown> timebase_;
  com::Ptr<com::IUnknown> response_;
  com::Ptr<I> core_;
};

}  // namespace server
