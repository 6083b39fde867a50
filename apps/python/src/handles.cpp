/*
 * Each handle construction or copy increments a process-wide counter and each destruction
 * decrements it, so live_handles reports how many handles are alive. DispatchHandle resolves
 * names, lists member tables, opens enumerators and calls members by DISPID, converting arguments
 * with from_python and results with to_python. EnumeratorHandle and PictureHandle wrap their
 * single calls. A failed HRESULT becomes a launch::Failure carrying the thread's error
 * information, which set_python_error turns into zdx.Error.
 */
#include "handles.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/hresult.h"
#include "conversions.h"
#include "launch/failure.h"

namespace zdxpy {

namespace {
std::atomic<std::int64_t> handles{0};

void check(com::HRESULT hr) {
  if (com::failed(hr)) raise_failure(hr);
}
}  // namespace

std::int64_t live_handles() { return handles; }

Handle::Handle() { ++handles; }
Handle::Handle(const Handle&) { ++handles; }
Handle::~Handle() { --handles; }

void raise_failure(com::HRESULT hr) { throw launch::Failure::from_error_info(hr); }

void set_python_error(const launch::Failure& failure) {
  // error is a zdx.Error instance. Raising it with its own type keeps the hresult, name and lines
  // it was built with.
  py::object error = python_types().error(failure.hr(), com::hresult_name(failure.hr()), py::cast(failure.lines()));
  PyErr_SetObject(error.get_type().ptr(), error.ptr());
}

com::DispId DispatchHandle::id_of(const std::string& name) const {
  com::DispId id = com::DISPID_UNKNOWN;
  // Any failure of GetIDsOfNames, not only an unknown name, is reported as AttributeError.
  if (com::failed(target_->GetIDsOfNames(name, &id))) throw py::attribute_error("The object has no member '" + name + "'.");
  return id;
}

py::object DispatchHandle::table_key() const {
  auto rows = com::members_of(target_.get());
  // The thread's error information is cleared after the lookup, so a later failure cannot pick up
  // whatever the lookup left.
  com::clear_error_info();
  if (!rows) return py::none();
  // The address of the table's first row is the key, so every object served by one table gives the
  // same key.
  return py::int_(reinterpret_cast<std::uintptr_t>(rows->data()));
}

py::object DispatchHandle::members() const {
  auto rows = com::members_of(target_.get());
  com::clear_error_info();
  if (!rows) return py::none();
  py::list out;
  for (const auto& e : *rows) {
    py::list names;
    for (auto n : com::param_names(e)) names.append(py::str(n.data(), n.size()));
    out.append(py::make_tuple(py::str(e.name.data(), e.name.size()), e.id, e.kind, e.min_args, e.max_args,
                              e.out_args, e.retval, names));
  }
  return out;
}

py::object DispatchHandle::invoke(com::DispId id, std::uint16_t flags, const py::sequence& args,
                                  std::uint32_t out_args, bool retval) const {
  const std::size_t count = args.size();
  // out_args is a 32-bit mask with bit k for argument k, so more than 32 arguments could not be
  // marked.
  if (count > 32) throw py::value_error("An automation member takes at most 32 arguments.");
  // Written-back arguments live here; the call sees references to them.
  std::vector<com::Variant> kept(count), passed(count);
  for (std::size_t k = 0; k < count; ++k) {
    com::Variant v = from_python(args[k]);
    if (out_args & (1u << k)) {
      // A left-out out argument is still handed back: it goes in empty.
      kept[k] = v.is_missing() ? com::Variant() : std::move(v);
      passed[k] = com::Variant::by_ref(&kept[k]);
    } else {
      passed[k] = std::move(v);
    }
  }
  // Clearing right before Invoke means a failure reports only this call's error information.
  com::clear_error_info();
  com::Variant result;
  check(target_->Invoke(id, flags, passed.data(), static_cast<std::uint32_t>(count), &result));
  std::vector<py::object> outs;
  for (std::size_t k = 0; k < count; ++k)
    if (out_args & (1u << k)) outs.push_back(to_python(std::move(kept[k])));
  if (outs.empty()) return to_python(std::move(result));
  if (retval) outs.insert(outs.begin(), to_python(std::move(result)));
  if (outs.size() == 1) return outs.front();
  py::tuple t(outs.size());
  for (std::size_t k = 0; k < outs.size(); ++k) t[k] = outs[k];
  return t;
}

py::object DispatchHandle::enumerate() const {
  com::clear_error_info();
  com::Variant result;
  // _NewEnum is requested as both a property and a method.
  check(target_->Invoke(com::DISPID_NEWENUM, com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, nullptr, 0, &result));
  auto unknown = result.to_unknown();
  com::Ptr<com::IEnumVARIANT> e;
  if (unknown && *unknown) e = unknown->query<com::IEnumVARIANT>();
  if (!e) throw py::type_error("The object's _NewEnum gave no enumerator.");
  return py::cast(EnumeratorHandle(std::move(e)));
}

std::uintptr_t DispatchHandle::identity() const {
  return reinterpret_cast<std::uintptr_t>(com::identity(target_.get()).get());
}

py::object EnumeratorHandle::next() {
  com::Variant item;
  std::uint32_t fetched = 0;
  com::clear_error_info();
  com::HRESULT hr = enum_->Next(1, &item, &fetched);
  check(hr);
  // S_FALSE passes check as a success, and it or zero items fetched ends the Python iteration.
  if (hr == com::S_FALSE || fetched == 0) throw py::stop_iteration();
  return to_python(std::move(item));
}

std::int16_t PictureHandle::type() const {
  std::int16_t t = 0;
  check(picture_->get_Type(&t));
  return t;
}
std::int32_t PictureHandle::width() const {
  std::int32_t w = 0;
  check(picture_->get_Width(&w));
  return w;
}
std::int32_t PictureHandle::height() const {
  std::int32_t h = 0;
  check(picture_->get_Height(&h));
  return h;
}
py::bytes PictureHandle::bytes() const {
  std::vector<std::uint8_t> b;
  check(picture_->get_Bytes(&b));
  return py::bytes(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace zdxpy
