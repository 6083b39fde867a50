// The base of every object of the automation tree under the top-level server object. A tree
// object does no instrument work: it holds one interface of the core and hands each call on
// to the member in the same slot, with the same arguments.
//
//   class CAmplitude47310 : public TreeObject47310<kAmplitude47310Table, IAmplitude47310> {
//    public:
//     CAmplitude47310() : TreeObject47310("CAmplitude47310", kAmplitude47310ProgID) {}
//     com::HRESULT VPP(std::int32_t c, std::string* m, double* v) override {
//       return Forward<&IAmplitude47310::VPP>("CAmplitude47310::VPP", c, m, v);
//     }
//   };
//
// A failure that the core returns comes back unchanged, with the core's description. A call
// before InstallCore fails with E_FAIL and "<context> method failed." as its whole
// description; the core's operations that raise their failure (RaisingForward) come back as
// E_FAIL with that line above the core's description.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/unknown.h"
#include "server/entry.h"
#include "server/hresulterror.h"
#include "server/install47310.h"
#include "server/qorerrorobject.h"
#include "server/qorresourcesproxy.h"

namespace server {

// What a tree object keeps beside its core interface: its own error object (reporting as its
// class's ProgID, with the control's help file until another is installed), its own resources
// proxy and the uncounted reference to its owner.
class TreeSupport47310 {
 public:
  static constexpr std::string_view kHelpFile = "OrmelinControl.hlp";

  CQorErrorObject& ErrorObject() noexcept { return error_; }
  const CQorResourcesProxy& ResourcesProxy() const noexcept { return proxy_; }
  com::IUnknown* Owner() const noexcept { return owner_; }

 protected:
  // class_name: a literal, the class as the contexts of its reports name it.
  TreeSupport47310(std::string_view class_name, std::string_view prog_id);
  ~TreeSupport47310() = default;

  // "<class>::<member>", the context of the object's own operations, made without
  // allocating so that a report can always be made.
  class ContextText {
   public:
    ContextText(std::string_view class_name, std::string_view member) noexcept;
    operator std::string_view() const noexcept { return {text_.data(), size_}; }

   private:
    std::array<char, 96> text_;
    std::size_t size_;
  };
  ContextText Context(std::string_view member) const noexcept { return {class_name_, member}; }
  // Ends a call that failed here, with nothing below it to describe: an earlier, unrelated
  // description must not end up under this object's line.
  [[noreturn]] static void FailHere(ResultVar& hr, com::HRESULT code);

  // Hands out a new reference to an object this one owns, as its interface I.
  template <class I, class Child>
  com::HRESULT HandOut(std::string_view context, const com::Ptr<Child>& child, com::Ptr<I>* out) noexcept {
    return entry(error_, context, Kind::method, [&](ResultVar& hr) {
      require_out(error_, hr, out);
      *out = com::Ptr<I>(child.get());
    });
  }

  com::HRESULT DoInstallResources(com::IUnknown* resources) noexcept;
  com::HRESULT DoInstallHelpfile(const std::optional<std::string>& name) noexcept;
  com::HRESULT DoSetOwner(com::IUnknown* owner) noexcept;

  CQorErrorObject error_;
  CQorResourcesProxy proxy_;

 private:
  std::string_view class_name_;
  com::IUnknown* owner_ = nullptr;
};

// Table: the dispatch table of the class's automation interface; Core: the core interface
// the class forwards to; Others: further interfaces of the class.
template <const auto& Table, com::Interface Core, com::Interface... Others>
class TreeObject47310
    : public com::DispatchObject<Table, IInstallCore, IInstallSupport, IOwnerHolder47310, com::ISupportErrorInfo,
                                 Others...>,
      public TreeSupport47310 {
  using Automation = typename std::remove_cvref_t<decltype(Table)>::interface_type;

 public:
  // Keeps core's Core interface, in place of any earlier one, then wires the children.
  com::HRESULT InstallCore(com::IUnknown* core) override {
    return entry(error_, Context("InstallCore"), Kind::method, [&](ResultVar& hr) {
      m_pCore.reset();
      com::Ptr<Core> found;
      if (com::HRESULT code = com::query_interface(core, found); com::failed(code)) FailHere(hr, code);
      m_pCore = std::move(found);
      InstallChildren(core, hr);
    });
  }
  com::HRESULT InstallResources(com::IUnknown* resources) override { return DoInstallResources(resources); }
  com::HRESULT InstallHelpfile(const std::optional<std::string>& name) override { return DoInstallHelpfile(name); }
  com::HRESULT SetOwner(com::IUnknown* owner) override { return DoSetOwner(owner); }
  com::HRESULT InterfaceSupportsErrorInfo(const com::Guid& iid) override {
    return iid == Automation::iid ? com::S_OK : com::S_FALSE;
  }

  const com::Ptr<Core>& CoreInterface() const noexcept { return m_pCore; }

 protected:
  TreeObject47310(std::string_view class_name, std::string_view prog_id) : TreeSupport47310(class_name, prog_id) {}

  // Hands the same core on to the objects this one owns; a failure is kept in hr and thrown.
  virtual void InstallChildren(com::IUnknown*, ResultVar&) {}

  // The core's answer, code and description unchanged.
  template <auto Member, class... Args>
  com::HRESULT Forward(std::string_view context, Args&&... args) noexcept {
    return entry(error_, context, Kind::method,
                 [&](ResultVar& hr) { return (RequireCore(hr)->*Member)(std::forward<Args>(args)...); });
  }

  // For the core operations that raise their failure after describing it: E_FAIL, with
  // this object's line above the core's description.
  template <auto Member, class... Args>
  com::HRESULT RaisingForward(std::string_view context, Args&&... args) noexcept {
    return entry(error_, context, Kind::method, [&](ResultVar& hr) {
      com::HRESULT code = (RequireCore(hr)->*Member)(std::forward<Args>(args)...);
      if (com::failed(code)) throw HResultError(code);  // hr stays E_FAIL
      return code;
    });
  }

  Core* RequireCore(ResultVar& hr) const {
    if (!m_pCore) FailHere(hr, com::E_FAIL);
    return m_pCore.get();
  }

  // Declared after the children of a derived class's members are gone: those are released
  // before the core reference, as the owner releases its children before the core.
  com::Ptr<Core> m_pCore;
};

}  // namespace server
