// Reference-counted objects with interface queries: IUnknown, com::Ptr and com::Object.
//
// An interface is an abstract struct that names its id and its base interface:
//
//   struct IFoo : com::IDispatch {
//     static constexpr com::Guid iid = com::Guid::literal("{...}");
//     using base = com::IDispatch;
//     virtual com::HRESULT Bar(std::int32_t x, std::int32_t* out) = 0;   // slot 7
//   };
//
// A class implements any number of interfaces by deriving from com::Object<IFoo, IBaz>;
// QueryInterface answers the id of every listed interface and of each of its bases.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "com/guid.h"
#include "com/hresult.h"

namespace com {

struct IUnknown {
  static constexpr Guid iid = Guid::literal("{00000000-0000-0000-C000-000000000046}");
  using base = void;

  virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

template <class I>
concept Interface = std::is_base_of_v<IUnknown, I> && requires { I::iid; };

// Owns one counted reference.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  // Takes a new reference to p.
  explicit Ptr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Takes over a reference the caller already owns.
  static Ptr adopt(T* p) {
    Ptr r;
    r.p_ = p;
    return r;
  }
  Ptr(const Ptr& o) : Ptr(o.p_) {}
  Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ptr(Ptr<U>&& o) noexcept : p_(o.detach()) {}
  Ptr& operator=(Ptr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ptr() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void reset() {
    if (auto* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Gives up ownership of the reference without releasing it.
  [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }
  // For out-parameters: releases the current reference and exposes the slot.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // QueryInterface for I; an empty pointer when the object does not implement it.
  template <Interface I>
  Ptr<I> query() const {
    Ptr<I> r;
    if (p_) (void)p_->QueryInterface(I::iid, r.put_void());
    return r;
  }

  friend bool operator==(const Ptr& a, const Ptr& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ptr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// QueryInterface with the HRESULT kept.
template <Interface I>
HRESULT query_interface(IUnknown* from, Ptr<I>& to) {
  if (!from) return E_POINTER;
  return from->QueryInterface(I::iid, to.put_void());
}

// The identity of an object: its IUnknown, for comparing two references.
inline Ptr<IUnknown> identity(IUnknown* p) {
  Ptr<IUnknown> r;
  if (p) (void)p->QueryInterface(IUnknown::iid, r.put_void());
  return r;
}

namespace detail {
// Objects alive in this module; each shared library has its own count (hidden visibility).
inline std::atomic<long> module_objects{0};
inline std::atomic<long> module_locks{0};
}  // namespace detail

// True when no object of this module is alive and no lock is held (DllCanUnloadNow).
inline bool module_can_unload() { return detail::module_objects == 0 && detail::module_locks == 0; }
inline void lock_module(bool lock) { lock ? ++detail::module_locks : --detail::module_locks; }

// Base of every object: reference counting and QueryInterface over the listed interfaces.
template <Interface First, Interface... Rest>
class Object : public First, public Rest... {
 public:
  HRESULT QueryInterface(const Guid& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = find_interface(iid);
    if (!*out) *out = query_extra(iid);
    if (!*out) return E_NOINTERFACE;
    static_cast<IUnknown*>(static_cast<First*>(this))->AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    auto n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 protected:
  Object() { ++detail::module_objects; }
  virtual ~Object() { --detail::module_objects; }
  // Interfaces beyond the listed ones (a tear-off or an inner object); the returned
  // pointer is AddRef'ed by QueryInterface on this object.
  virtual void* query_extra(const Guid&) { return nullptr; }
  // The object's own IUnknown.
  IUnknown* unknown() { return static_cast<First*>(this); }

 private:
  void* find_interface(const Guid& iid) {
    if (iid == IUnknown::iid) return unknown();
    void* found = match_chain<First>(this, iid);
    ((found = found ? found : match_chain<Rest>(this, iid)), ...);
    return found;
  }
  // Walks I's chain of bases; each is handed out as its own subobject pointer.
  template <class I>
  static void* match_chain(I* p, const Guid& iid) {
    if (iid == I::iid) return p;
    if constexpr (!std::is_void_v<typename I::base>) return match_chain<typename I::base>(p, iid);
    return nullptr;
  }

  std::atomic<std::uint32_t> refs_{0};
};

// Creates an object and returns the first reference to it.
template <class T, class... Args>
Ptr<T> make(Args&&... args) {
  return Ptr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace com
