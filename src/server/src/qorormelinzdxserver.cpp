/*
 * Builds and owns the server object's tree of five child objects. Each child is made, given this
 * object as its owner and then handed one shared core object. final_construct runs BuildTree, then
 * resolves the help file path from the install folder and passes it to the error object, to four
 * of the children and to the core. The resource client calls back into InstallResourcesInTree, so
 * that newly installed resources and their help file reach each child and the core. The get_
 * accessors query a stored child for the requested interface. The destructor detaches the children
 * from this owner before releasing some of them.
 */
#include "server/qorormelinzdxserver.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "com/shared_library.h"
#include "server/channels47310.h"
#include "server/core47310.h"
#include "server/install47310.h"
#include "server/measure47310.h"
#include "server/progids.h"
#include "server/response47310.h"
#include "server/timebase47310.h"
#include "server/utilities47310.h"

namespace server {
namespace {

// An address inside this library, by which the loader tells the library's path.
constexpr char kLibraryAnchor = 0;

// Queries the object for the interface Wiring and passes the query's result to hr.check before
// returning the pointer.
template <com::Interface Wiring>
com::Ptr<Wiring> wiring_of(com::IUnknown* object, ResultVar& hr) {
  com::Ptr<Wiring> wiring;
  hr.check(com::query_interface(object, wiring));
  return wiring;
}

}  // namespace

// Returns a callable that ResolveHelpFile runs later; nothing is looked up when this is called.
// The library's path is found from the address of kLibraryAnchor. If that fails, the error info is
// cleared so the failed lookup leaves no description behind.
CQorOrmelinZDXServer::InstallFolder CQorOrmelinZDXServer::LibraryFolder() {
  return []() -> std::optional<std::filesystem::path> {
    auto library = com::library_path_of(&kLibraryAnchor);
    if (!library) {
      com::clear_error_info();
      return std::nullopt;
    }
    // The error_code overload makes a filesystem error count as "not a folder" instead of
    // throwing.
    std::error_code ec;
    auto folder = library->parent_path();
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    return folder;
  };
}

// The resource client gets the proxy, the error object and a callback into InstallResourcesInTree.
// Resources it installs later are spread through the tree by that callback.
CQorOrmelinZDXServer::CQorOrmelinZDXServer(InstallFolder folder)
    : error_(std::string(kServerProgID)),
      resource_client_(proxy_, error_,
                       [this](com::IUnknown* resources, const std::string& help_file) {
                         InstallResourcesInTree(resources, help_file);
                       }),
      folder_(std::move(folder)) {}

// Only measure_, utilities_ and core_ are released here, in that order. The other children are
// left to the members' own destruction.
CQorOrmelinZDXServer::~CQorOrmelinZDXServer() {
  // A child that a client still holds must not keep a reference to this object.
  for (const auto* child : {&channels_, &measure_, &utilities_, &timebase_, &response_})
    if (auto holder = child->query<IOwnerHolder47310>()) (void)holder->SetOwner(nullptr);
  measure_.reset();
  utilities_.reset();
  core_.reset();
}

// The initial help file is set first, so a failure in BuildTree is reported with it. When the
// build fails, its code is returned and no help file is resolved. Failures of InstallHelpfile are
// ignored.
com::HRESULT CQorOrmelinZDXServer::final_construct() {
  error_.PutHelpFile(std::string(kInitialHelpFile));
  const com::HRESULT built = entry(error_, "CQorOrmelinZDXServer::FinalConstruct", Kind::method,
                                   [&](ResultVar& hr) { BuildTree(hr); });
  if (com::failed(built)) return built;

  const std::string help_file = ResolveHelpFile();
  error_.PutHelpFile(help_file);
  // The response object keeps the help file it was made with.
  for (com::IUnknown* object :
       {channels_.get(), measure_.get(), utilities_.get(), static_cast<com::IUnknown*>(core_.get()), timebase_.get()})
    if (auto support = com::Ptr<com::IUnknown>(object).query<IInstallSupport>())
      (void)support->InstallHelpfile(help_file);
  return com::S_OK;
}

// The core is made after the five children and is not given an owner. Each child then receives the
// core through IInstallCore.
void CQorOrmelinZDXServer::BuildTree(ResultVar& hr) {
  auto owned = [&](com::Ptr<com::IUnknown> child) {
    hr.check(wiring_of<IOwnerHolder47310>(child.get(), hr)->SetOwner(unknown()));
    return child;
  };
  channels_ = owned(com::make<CChannels47310>().query<com::IUnknown>());
  measure_ = owned(com::make<CMeasure47310>().query<com::IUnknown>());
  utilities_ = owned(com::make<CUtilities47310>().query<com::IUnknown>());
  timebase_ = owned(com::make<CTimebase47310>().query<com::IUnknown>());
  response_ = owned(com::make<CResponse47310>().query<com::IUnknown>());

  core_ = com::make<CCore47310>().query<I>();
  for (const auto* child : {&channels_, &measure_, &utilities_, &timebase_, &response_})
    hr.check(wiring_of<IInstallCore>(child->get(), hr)->InstallCore(core_.get()));
}

// Without a folder callable, or when it finds no folder, the bare file name is used. A folder
// "/opt/srv" gives "/opt/srv/" followed by the name.
std::string CQorOrmelinZDXServer::ResolveHelpFile() const {
  const std::optional<std::filesystem::path> folder = folder_ ? folder_() : std::nullopt;
  return folder ? (*folder / kHelpFileName).string() : std::string(kHelpFileName);
}

// The response child is not included in this loop. The core is installed again after each of the
// four children, so it receives the resources four times.
void CQorOrmelinZDXServer::InstallResourcesInTree(com::IUnknown* resources, const std::string& help_file) {
  ResultVar hr;
  auto install = [&](com::IUnknown* object) {
    auto support = wiring_of<IInstallSupport>(object, hr);
    hr.check(support->InstallResources(resources));
    hr.check(support->InstallHelpfile(help_file));
  };
  // The core after each child: every one of them reports through it.
  for (const auto* child : {&channels_, &measure_, &utilities_, &timebase_}) {
    install(child->get());
    install(core_.get());
  }
}

CQorOrmelinZDXServer::I* CQorOrmelinZDXServer::RequireCore(ResultVar& hr) {
  if (!core_) hr.raise(error_, com::E_UNEXPECTED, "The server object has no core.");
  return core_.get();
}

// The child is queried into a local pointer and moved into *out only after the query is checked.
// An empty child raises E_UNEXPECTED before any query is made.
template <class Child>
com::HRESULT CQorOrmelinZDXServer::GetChild(std::string_view context, const com::Ptr<com::IUnknown>& child,
                                            com::Ptr<Child>* out) {
  return entry(error_, context, Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, out);
    if (!child) hr.raise(error_, com::E_UNEXPECTED, "The server object has no such child.");
    com::Ptr<Child> found;
    hr.check(com::query_interface(child.get(), found));
    *out = std::move(found);
  });
}

com::HRESULT CQorOrmelinZDXServer::get_Channels(com::Ptr<IChannels47310>* channels) {
  return GetChild("CQorOrmelinZDXServer::get_Channels", channels_, channels);
}
com::HRESULT CQorOrmelinZDXServer::get_Measure(com::Ptr<IMeasure47310>* measure) {
  return GetChild("CQorOrmelinZDXServer::get_Measure", measure_, measure);
}
com::HRESULT CQorOrmelinZDXServer::get_Utilities(com::Ptr<IUtilities47310>* utilities) {
  return GetChild("CQorOrmelinZDXServer::get_Utilities", utilities_, utilities);
}
com::HRESULT CQorOrmelinZDXServer::get_Timebase(com::Ptr<ITimebase47310>* timebase) {
  return GetChild("CQorOrmelinZDXServer::get_Timebase", timebase_, timebase);
}
com::HRESULT CQorOrmelinZDXServer::get_Response(com::Ptr<IResponse47310>* response) {
  return GetChild("CQorOrmelinZDXServer::get_Response", response_, response);
}

// Only the server interface and the resource client interface answer S_OK. Every other interface
// id gets S_FALSE.
com::HRESULT CQorOrmelinZDXServer::InterfaceSupportsErrorInfo(const com::Guid& iid) {
  return iid == IQorOrmelinZDXServer::iid || iid == QorResourceClient::iid ? com::S_OK : com::S_FALSE;
}

}  // namespace server
