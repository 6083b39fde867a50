// The native objects behind zdx.Object, pictures and other objects: each owns one counted
// reference. Invoke runs on the calling thread with the interpreter lock held, as the
// server's objects are used on one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include <pybind11/pybind11.h>

#include "com/collection.h"
#include "com/idispatch.h"
#include "com/picture.h"
#include "com/unknown.h"
#include "launch/failure.h"

namespace zdxpy {

namespace py = pybind11;

// Handles alive, for the check that a script's calls leave no reference behind.
std::int64_t live_handles();

class Handle {
 public:
  Handle();
  Handle(const Handle&);
  ~Handle();
  Handle& operator=(const Handle&) = default;
};

class DispatchHandle : public Handle {
 public:
  explicit DispatchHandle(com::Ptr<com::IDispatch> target) : target_(std::move(target)) {}
  com::IDispatch* get() const { return target_.get(); }

  // The DISPID of a member; AttributeError when the object has none of that name.
  com::DispId id_of(const std::string& name) const;
  // The key of the table the object answers from (rows of one table share it), or None for
  // an object that does not describe its members.
  py::object table_key() const;
  // [(name, dispid, kind, min_args, max_args, out_args, retval, [param names])], or None.
  py::object members() const;
  // Invokes with the arguments in natural order. Arguments in out_args slots are passed by
  // reference and handed back after the result: the result alone when nothing is written
  // back, else a tuple (the result first when retval), a single out value on its own.
  py::object invoke(com::DispId id, std::uint16_t flags, const py::sequence& args, std::uint32_t out_args,
                    bool retval) const;
  // The enumerator behind _NewEnum.
  py::object enumerate() const;
  // The address of the object's identity, for == and hash.
  std::uintptr_t identity() const;

 private:
  com::Ptr<com::IDispatch> target_;
};

class EnumeratorHandle : public Handle {
 public:
  explicit EnumeratorHandle(com::Ptr<com::IEnumVARIANT> e) : enum_(std::move(e)) {}
  py::object next();

 private:
  com::Ptr<com::IEnumVARIANT> enum_;
};

class PictureHandle : public Handle {
 public:
  explicit PictureHandle(com::Ptr<com::IPicture> p) : picture_(std::move(p)) {}
  com::IPicture* get() const { return picture_.get(); }
  std::int16_t type() const;
  std::int32_t width() const;
  std::int32_t height() const;
  py::bytes bytes() const;

 private:
  com::Ptr<com::IPicture> picture_;
};

// Any other object: passed back to members as it came.
class UnknownHandle : public Handle {
 public:
  explicit UnknownHandle(com::Ptr<com::IUnknown> p) : unknown_(std::move(p)) {}
  com::IUnknown* get() const { return unknown_.get(); }

 private:
  com::Ptr<com::IUnknown> unknown_;
};

// Throws the failure of hr with the thread's error information, which reaches Python as
// zdx.Error (set_python_error).
[[noreturn]] void raise_failure(com::HRESULT hr);

// Sets zdx.Error(hresult, name, lines) as the pending Python exception.
void set_python_error(const launch::Failure& failure);

}  // namespace zdxpy
