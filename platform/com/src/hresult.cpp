/*
 * Turns an `HRESULT` into readable text. The code is always shown as eight hex digits, followed by
 * its symbolic name when the table below knows it.
 */
#include "com/hresult.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace com {

namespace {
// One row of the lookup table: a code and its symbolic name.
struct Named {
  HRESULT hr;
  const char* name;
};

// S_FALSE and CONNECT_E_NOCONNECTION share values with others; the first row wins.
constexpr std::array kNames{
    Named{S_OK, "S_OK"},
    Named{S_FALSE, "S_FALSE"},
    Named{E_UNEXPECTED, "E_UNEXPECTED"},
    Named{E_NOTIMPL, "E_NOTIMPL"},
    Named{E_NOINTERFACE, "E_NOINTERFACE"},
    Named{E_POINTER, "E_POINTER"},
    Named{E_ABORT, "E_ABORT"},
    Named{E_FAIL, "E_FAIL"},
    Named{E_ACCESSDENIED, "E_ACCESSDENIED"},
    Named{E_HANDLE, "E_HANDLE"},
    Named{E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    Named{E_INVALIDARG, "E_INVALIDARG"},
    Named{DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
    Named{DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    Named{DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
    Named{DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    Named{DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    Named{DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
    Named{DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    Named{DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
    Named{DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    Named{DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    Named{DISP_E_ARRAYISLOCKED, "DISP_E_ARRAYISLOCKED"},
    Named{DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    Named{DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    Named{OLE_E_NOTRUNNING, "OLE_E_NOTRUNNING"},
    Named{CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    Named{CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    Named{REGDB_E_READREGDB, "REGDB_E_READREGDB"},
    Named{REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
    Named{REGDB_E_KEYMISSING, "REGDB_E_KEYMISSING"},
    Named{REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    Named{REGDB_E_IIDNOTREG, "REGDB_E_IIDNOTREG"},
    Named{SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB"},
    Named{SELFREG_E_CLASS, "SELFREG_E_CLASS"},
    Named{CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    Named{CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
    Named{CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
    Named{STG_E_FILENOTFOUND, "STG_E_FILENOTFOUND"},
    Named{STG_E_INVALIDPARAMETER, "STG_E_INVALIDPARAMETER"},
    Named{IO_E_FAILED, "IO_E_FAILED"},
    Named{IO_E_TIMEOUT, "IO_E_TIMEOUT"},
    Named{IO_E_EVENT_STATUS, "IO_E_EVENT_STATUS"},
    Named{IO_E_FIND_EXPRESSION, "IO_E_FIND_EXPRESSION"},
};
}  // namespace

std::string hresult_name(HRESULT hr) {
  // The scan is linear and in table order, which is why the first of two rows with equal values
  // wins.
  for (const auto& n : kNames)
    if (n.hr == hr) return n.name;
  // Codes not in the table give an empty string, and `hresult_text` then shows only the hex form.
  return {};
}

std::string hresult_text(HRESULT hr) {
  // The cast to unsigned makes a failure code, whose top bit is set, print as eight uppercase hex
  // digits rather than as a negative number.
  auto text = fmt::format("0x{:08X}", static_cast<std::uint32_t>(hr));
  // For example, a known code prints as its hex form followed by " (E_POINTER)", while an unknown
  // code prints as the hex form alone.
  if (auto name = hresult_name(hr); !name.empty()) text += fmt::format(" ({})", name);
  return text;
}

}  // namespace com
