// Ni488Library: the NI-488.2 bus library, loaded at run time and bound by name, so that the
// component installs and registers on a machine without a GPIB board. Every entry point
// the component may call must resolve, or the library is refused whole.
#pragma once

#include <memory>
#include <string>

#include "com/shared_library.h"

namespace gpib {

// Status word bits the component reads.
enum StatusBits : int {
  kStaErr = 0x8000,
  kStaTimo = 0x4000,
  kStaEnd = 0x2000,
  kStaRqs = 0x0800,
  kStaRem = 0x0040,
  kStaCic = 0x0020,
  kStaAtn = 0x0010,
  kStaTacs = 0x0008,
  kStaLacs = 0x0004,
};

// Library error numbers the component tells apart.
enum ErrorNumbers : int { kErrNoListener = 2, kErrAbort = 6, kErrBus = 14 };

// The status of the last library call.
struct LibraryStatus {
  int sta = 0;
  int err = 0;
  int cnt = 0;
  bool failed() const { return (sta & kStaErr) != 0; }
};

class Ni488Library {
 public:
  using Addr = unsigned short;
  // The library named by QOR_GPIB_LIBRARY, else the Linux GPIB library.
  static std::string default_name();
  // Null when the library cannot be loaded or lacks an entry point; for a library that was
  // found, *missing names the first entry point (or status variable) it lacks.
  static std::unique_ptr<Ni488Library> bind(const std::string& name, std::string* missing = nullptr);

  // The status left by the last call.
  LibraryStatus status() const;

  // Entry points, as the library exports them.
  int (*ibclr)(int ud) = nullptr;
  int (*ibdev)(int board, int pad, int sad, int timo, int eot, int eos) = nullptr;
  int (*ibonl)(int ud, int online) = nullptr;
  int (*ibrd)(int ud, void* buffer, long count) = nullptr;
  int (*ibrsp)(int ud, char* status_byte) = nullptr;
  int (*ibtrg)(int ud) = nullptr;
  int (*ibwait)(int ud, int mask) = nullptr;
  int (*ibwrt)(int ud, const void* buffer, long count) = nullptr;
  int (*ibfind)(const char* name) = nullptr;
  int (*ibeos)(int ud, int value) = nullptr;
  int (*ibeot)(int ud, int value) = nullptr;
  int (*ibtmo)(int ud, int code) = nullptr;
  int (*ibask)(int ud, int option, int* value) = nullptr;
  int (*ibconfig)(int ud, int option, int value) = nullptr;
  int (*ibsic)(int ud) = nullptr;
  int (*ibln)(int ud, int pad, int sad, short* listener) = nullptr;
  int (*ibcmd)(int ud, const void* commands, long count) = nullptr;
  int (*iblines)(int ud, short* lines) = nullptr;
  int (*ibloc)(int ud) = nullptr;
  int (*ibsre)(int ud, int value) = nullptr;
  void (*FindLstn)(int board, const Addr* pads, Addr* found, int limit) = nullptr;
  void (*Receive)(int board, Addr address, void* buffer, long count, int termination) = nullptr;
  void (*PassControl)(int board, Addr address) = nullptr;
  void (*SendIFC)(int board) = nullptr;
  void (*Trigger)(int board, Addr address) = nullptr;
  void (*TriggerList)(int board, const Addr* addresses) = nullptr;

 private:
  // One status value: the calling thread's own through the library's function where it
  // exports one, else the library's process-wide variable.
  struct StatusSource {
    const int* variable = nullptr;
    int (*function)() = nullptr;
    int read() const { return function ? function() : *static_cast<const volatile int*>(variable); }
  };

  explicit Ni488Library(com::SharedLibrary library) : library_(std::move(library)) {}
  bool bind_entry_points(std::string* missing);
  bool bind_status(std::string* missing);

  com::SharedLibrary library_;
  StatusSource sta_, err_, cnt_;
};

}  // namespace gpib
