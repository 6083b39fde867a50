// The library's class table and its four exports. Every class of the server is registered,
// in-process and apartment-threaded; the resource server is also marked as the resources
// of the server's own category.
#include "com/module_exports.h"

#include "com/registry.h"
#include "server/amplitude47310.h"
#include "server/channel47310.h"
#include "server/channels47310.h"
#include "server/classids47310.h"
#include "server/core47310.h"
#include "server/histogram47310.h"
#include "server/marker47310.h"
#include "server/masktest47310.h"
#include "server/measure47310.h"
#include "server/progids.h"
#include "server/qorlocale.h"
#include "server/qorormelinzdxserver.h"
#include "server/resourceserver.h"
#include "server/response47310.h"
#include "server/tdr47310.h"
#include "server/time47310.h"
#include "server/timebase47310.h"
#include "server/utilities47310.h"

namespace server {
namespace {

// Type library id handed to the module table, parsed from its braced text at compile time.
constexpr auto LIBID_QorOrmelinZDXServerLib = com::Guid::literal("{F38946F3-4DDF-11D4-B0F3-0050DAC92304}");

// Each row gives a class id, its ProgID constant, a second dotted name, a description, the
// threading-model string written at registration, and the factory that creates the object for
// DllGetClassObject.
constexpr com::ClassEntry kClasses[] = {
    {CLSID_QorOrmelinZDXServer, kServerProgID, "QorOrmelinZDXServer.QorOrmelinZDXServer", "QorOrmelinZDXServer Class",
     "Apartment", com::factory<CQorOrmelinZDXServer>},
    {CLSID_Core47310, kCore47310ProgID, "QorOrmelinZDXServer.Core47310", "Core47310 Class", "Apartment",
     com::factory<CCore47310>},
    {CLSID_Utilities47310, kUtilities47310ProgID, "QorOrmelinZDXServer.Utilities47310", "Utilities47310 Class",
     "Apartment", com::factory<CUtilities47310>},
    {CLSID_Measure47310, kMeasure47310ProgID, "QorOrmelinZDXServer.Measure47310", "Measure47310 Class", "Apartment",
     com::factory<CMeasure47310>},
    {CLSID_Channel47310, kChannel47310ProgID, "QorOrmelinZDXServer.Channel47310", "Channel47310 Class", "Apartment",
     com::factory<CChannel47310>},
    {CLSID_Channels47310, kChannels47310ProgID, "QorOrmelinZDXServer.Channels47310", "Channels47310 Class", "Apartment",
     com::factory<CChannels47310>},
    {CLSID_Amplitude47310, kAmplitude47310ProgID, "QorOrmelinZDXServer.Amplitude47310", "Amplitude47310 Class",
     "Apartment", com::factory<CAmplitude47310>},
    {CLSID_Time47310, kTime47310ProgID, "QorOrmelinZDXServer.Time47310", "Time47310 Class", "Apartment",
     com::factory<CTime47310>},
    {CLSID_Histogram47310, kHistogram47310ProgID, "QorOrmelinZDXServer.Histogram47310", "Histogram47310 Class",
     "Apartment", com::factory<CHistogram47310>},
    // This class has always registered its threading model in lower case.
    {CLSID_MaskTest47310, kMaskTest47310ProgID, "QorOrmelinZDXServer.MaskTest47310", "MaskTest47310 Class", "apartment",
     com::factory<CMaskTest47310>},
    {CLSID_Timebase47310, kTimebase47310ProgID, "QorOrmelinZDXServer.Timebase47310", "Timebase47310 Class", "Apartment",
     com::factory<CTimebase47310>},
    {CLSID_Marker47310, kMarker47310ProgID, "QorOrmelinZDXServer.Marker47310", "Marker47310 Class", "Apartment",
     com::factory<CMarker47310>},
    {CLSID_ResourceServer, kResourceServerProgID, "QorOrmelinZDXServer.ResourceServer", "ResourceServer Class",
     "Apartment", com::factory<ResourceServer>},
    {CLSID_Response47310, kResponse47310ProgID, "QorOrmelinZDXServer.Response47310", "Response47310 Class", "Apartment",
     com::factory<CResponse47310>},
    {CLSID_TDR47310, kTDR47310ProgID, "QorOrmelinZDXServer.TDR47310", "TDR47310 Class", "Apartment",
     com::factory<CTDR47310>},
};

// The module table pairs the class rows and the type library id; the second member is left empty.
constexpr com::ModuleTable kModule{kClasses, {}, LIBID_QorOrmelinZDXServerLib};

// The category step: the server's resource category and the resource server's mark in it.
// Its failure is SELFREG_E_CLASS, whatever the class registration returned.
com::HRESULT CategoryStep(bool mark) {
  // registry::update runs the lambda on the root key and returns what the lambda returns, or its
  // own failure.
  const com::HRESULT hr = com::registry::update([&](com::registry::Key& root) {
    // Unregistering only removes the resource server's mark; the category entry itself stays in
    // the registry.
    if (!mark) {
      com::unmark_category(root, CLSID_ResourceServer, CATID_OrmelinZDXResources);
      return com::S_OK;
    }
    // Only the mark's result decides the step's outcome: a failure to register the category is not
    // checked.
    com::register_category(root, CATID_OrmelinZDXResources, kResourcesCategoryDescription);
    return com::mark_category(root, CLSID_ResourceServer, CATID_OrmelinZDXResources);
  });
  // Any failure, whatever its code, becomes SELFREG_E_CLASS, so callers cannot tell the category
  // failure apart from a class failure.
  return com::failed(hr) ? com::SELFREG_E_CLASS : com::S_OK;
}

}  // namespace
}  // namespace server

com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(server::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }

// Classes are registered first, then the category, so the mark is written for a class that already
// exists. A category failure outranks the class result: if module_register fails with E_FAIL and
// the category step succeeds, E_FAIL is returned; if both fail, SELFREG_E_CLASS is returned.
com::HRESULT DllRegisterServer() {
  const com::HRESULT hr = com::module_register(server::kModule);
  const com::HRESULT category = server::CategoryStep(true);
  return com::failed(category) ? category : hr;
}

// The reverse order: the mark is removed before the class entries it refers to. The result is
// chosen by the same rule as in DllRegisterServer.
com::HRESULT DllUnregisterServer() {
  const com::HRESULT category = server::CategoryStep(false);
  const com::HRESULT hr = com::module_unregister(server::kModule);
  return com::failed(category) ? category : hr;
}
