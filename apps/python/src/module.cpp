// The zdx extension module: the native half of the zdx package (zdx/__init__.py holds the
// Python half: the object wrapper, the error class, the sentinels and the array types).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "com/errorinfo.h"
#include "com/module.h"
#include "conversions.h"
#include "handles.h"
#include "launch/failure.h"
#include "launch/launch.h"

namespace py = pybind11;
using namespace zdxpy;

namespace {

// On failure, the thread's error information is kept, with a line naming the object added above
// it.
DispatchHandle create(const std::string& name) {
  com::clear_error_info();
  com::Ptr<com::IDispatch> object;
  if (com::HRESULT hr = com::create_instance(name, com::IDispatch::iid, object.put_void()); com::failed(hr)) {
    auto failure = launch::Failure::from_error_info(hr);
    failure.add_context("Cannot create '" + name + "'.");
    throw failure;
  }
  return DispatchHandle(std::move(object));
}

void register_server(const std::string& path) {
  com::clear_error_info();
  auto module = com::Module::load(path);
  // When the library cannot be loaded, the load's own HRESULT is reported; otherwise the library's
  // registration result is.
  com::HRESULT hr = module ? module->register_server() : module.hr();
  if (com::failed(hr)) {
    auto failure = launch::Failure::from_error_info(hr);
    failure.add_context("Cannot register the component library " + path + ".");
    throw failure;
  }
}

void prepare(const std::string& installation, bool sim, std::optional<std::string> config) {
  launch::prepare(installation, launch::LaunchOptions{sim, std::move(config)});
}

// The function returns the name of the mode in effect before the call. An unknown name raises
// ValueError and leaves the mode unchanged.
std::string set_array_mode(const std::string& mode) {
  static const std::pair<const char*, ArrayMode> kModes[] = {
      {"list", ArrayMode::list}, {"auto", ArrayMode::automatic}, {"numpy", ArrayMode::numpy}};
  std::string previous;
  for (auto& [name, m] : kModes)
    if (m == array_mode()) previous = name;
  for (auto& [name, m] : kModes) {
    if (mode == name) {
      array_mode() = m;
      return previous;
    }
  }
  throw py::value_error("The array mode is one of 'list', 'auto' and 'numpy', not '" + mode + "'.");
}

}  // namespace

PYBIND11_MODULE(_zdx, m) {
  m.doc() = "Native half of zdx: late-bound calls into the automation runtime.";
  // Only launch::Failure is translated here. Any other exception escapes the lambda and goes on to
  // pybind11's other translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const launch::Failure& f) {
      set_python_error(f);
    }
  });

  py::class_<DispatchHandle>(m, "DispatchHandle")
      .def("id_of", &DispatchHandle::id_of)
      .def("table_key", &DispatchHandle::table_key)
      .def("members", &DispatchHandle::members)
      .def("invoke", &DispatchHandle::invoke, py::arg("dispid"), py::arg("flags"), py::arg("args"),
           py::arg("out_args") = 0, py::arg("retval") = true)
      .def("enumerate", &DispatchHandle::enumerate)
      .def("identity", &DispatchHandle::identity);
  // __iter__ returns the enumerator itself, so it works directly in a for loop.
  py::class_<EnumeratorHandle>(m, "Enumerator")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &EnumeratorHandle::next);
  py::class_<PictureHandle>(m, "PictureHandle")
      .def_property_readonly("type", &PictureHandle::type)
      .def_property_readonly("width", &PictureHandle::width, "Width in HIMETRIC units (0.01 mm).")
      .def_property_readonly("height", &PictureHandle::height, "Height in HIMETRIC units (0.01 mm).")
      .def("bytes", &PictureHandle::bytes, "The picture's file bytes (an enhanced metafile).");
  // Unknown has no methods and exists only to be passed back to members.
  py::class_<UnknownHandle>(m, "Unknown");

  // _setup must run before conversions produce zdx objects. Every keyword is required, and a
  // missing one raises KeyError.
  m.def("_setup", [](py::kwargs kw) {
    auto& t = python_types();
    t.null = kw["null"];
    t.missing = kw["missing"];
    t.error_value = kw["error_value"];
    t.array = kw["array"];
    t.numeric = kw["numeric"];
    t.wrap = kw["wrap"];
    t.error = kw["error"];
  });
  m.def("create", &create, py::arg("name"));
  m.def("register_server", &register_server, py::arg("path"));
  m.def("prepare", &prepare, py::arg("installation"), py::arg("sim"), py::arg("config") = py::none());
  m.def("set_array_mode", &set_array_mode, py::arg("mode"));
  // This counts native handles still alive, which should return to its starting value once the
  // Python objects are gone.
  m.def("live_handles", &live_handles);
  m.attr("SERVER_PROGID") = std::string(launch::kServerProgID);
}
