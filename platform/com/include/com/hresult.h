// HRESULT codes by their usual names, and their printable form.
#pragma once

#include <cstdint>
#include <string>

namespace com {

using HRESULT = std::int32_t;

// Reinterprets the 32 bits as signed, so every code with the top bit set is negative and counts as
// a failure.
constexpr HRESULT make_hresult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
// Only the sign bit decides, so S_FALSE (1) and any other positive code count as success, not just
// S_OK.
constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool failed(HRESULT hr) { return hr < 0; }
// A Win32 error code carried as an HRESULT (facility 7).
constexpr HRESULT hresult_from_win32(std::uint32_t code) {
  // Zero stays S_OK; any other code keeps its low 16 bits under severity and facility 7, so 5
  // gives 0x80070005 (E_ACCESSDENIED) and 0x57 gives E_INVALIDARG; bits above 0xFFFF are dropped.
  return code == 0 ? 0 : make_hresult((code & 0xFFFFu) | 0x80070000u);
}

inline constexpr HRESULT S_OK = 0;
// A success that is not S_OK: module_can_unload_now returns it while the library still has
// objects.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_UNEXPECTED = make_hresult(0x8000FFFF);
inline constexpr HRESULT E_NOTIMPL = make_hresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = make_hresult(0x80004002);
inline constexpr HRESULT E_POINTER = make_hresult(0x80004003);
inline constexpr HRESULT E_ABORT = make_hresult(0x80004004);
inline constexpr HRESULT E_FAIL = make_hresult(0x80004005);
// These four equal hresult_from_win32 of 5, 6, 0xE and 0x57.
inline constexpr HRESULT E_ACCESSDENIED = make_hresult(0x80070005);
inline constexpr HRESULT E_HANDLE = make_hresult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = make_hresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = make_hresult(0x80070057);

// Facility 2 codes of late binding, returned by IDispatch and by the PropertyBag conversions
// (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, DISP_E_BADVARTYPE).
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = make_hresult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = make_hresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = make_hresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = make_hresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = make_hresult(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = make_hresult(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = make_hresult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = make_hresult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = make_hresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = make_hresult(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = make_hresult(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = make_hresult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = make_hresult(0x8002000F);

inline constexpr HRESULT OLE_E_NOTRUNNING = make_hresult(0x80040005);
// ClassFactory returns this whenever CreateInstance gets a non-null outer object.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = make_hresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = make_hresult(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = make_hresult(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = make_hresult(0x80040151);
inline constexpr HRESULT REGDB_E_KEYMISSING = make_hresult(0x80040152);
// find_class and mark_category return this for a class with no CLSID subkey.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = make_hresult(0x80040154);
inline constexpr HRESULT REGDB_E_IIDNOTREG = make_hresult(0x80040155);
inline constexpr HRESULT SELFREG_E_TYPELIB = make_hresult(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = make_hresult(0x80040201);
// CO_E_CLASSSTRING is the result for an unknown ProgID, CO_E_DLLNOTFOUND for a library that cannot
// be loaded, CO_E_ERRORINDLL for a missing export.
inline constexpr HRESULT CO_E_CLASSSTRING = make_hresult(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = make_hresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = make_hresult(0x800401F9);
// Has the same value as SELFREG_E_TYPELIB, so the two compare equal and cannot be told apart by
// value.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = make_hresult(0x80040200);
inline constexpr HRESULT STG_E_FILENOTFOUND = make_hresult(0x80030002);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = make_hresult(0x80030057);

// Error results of I/O components.
inline constexpr HRESULT IO_E_FAILED = make_hresult(0x80040500);
// The I/O codes continue in order after IO_E_FAILED in the 0x800405xx range.
inline constexpr HRESULT IO_E_TIMEOUT = make_hresult(0x80040501);
inline constexpr HRESULT IO_E_EVENT_STATUS = make_hresult(0x80040502);
inline constexpr HRESULT IO_E_FIND_EXPRESSION = make_hresult(0x80040503);

// The symbolic name of a known code ("E_FAIL"), or an empty text.
std::string hresult_name(HRESULT hr);
// "0x80004005 (E_FAIL)", or "0x80040999" for a code without a name.
std::string hresult_text(HRESULT hr);

}  // namespace com
