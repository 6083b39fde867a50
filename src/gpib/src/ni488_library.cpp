#include "ni488_library.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace gpib {
namespace {

// Entry points by their documented name, with the Linux library's spelling where it has
// another one.
struct EntryName {
  const char* name;
  const char* alias;
};

template <class F>
bool resolve(const com::SharedLibrary& library, EntryName names, F*& slot) {
  void* address = library.symbol(names.name);
  if (!address && names.alias) address = library.symbol(names.alias);
  slot = reinterpret_cast<F*>(address);
  return address != nullptr;
}

}  // namespace

std::string Ni488Library::default_name() {
  const char* configured = std::getenv("QOR_GPIB_LIBRARY");
  return configured && *configured ? configured : "libgpib.so.0";
}

std::unique_ptr<Ni488Library> Ni488Library::bind(const std::string& name, std::string* missing) {
  auto library = com::SharedLibrary::open(name);
  if (!library) return nullptr;
  std::unique_ptr<Ni488Library> bound(new Ni488Library(std::move(*library)));
  std::string lacking;
  if (!bound->bind_status(&lacking) || !bound->bind_entry_points(&lacking)) {
    if (missing) *missing = std::move(lacking);
    return nullptr;  // closes the library again
  }
  return bound;
}

bool Ni488Library::bind_status(std::string* missing) {
  struct Row {
    const char* variable;
    const char* linux_variable;
    const char* linux_function;
    StatusSource Ni488Library::*source;
  };
  static constexpr std::array<Row, 3> kRows{{
      {"user_ibsta", "ibsta", "ThreadIbsta", &Ni488Library::sta_},
      {"user_iberr", "iberr", "ThreadIberr", &Ni488Library::err_},
      {"user_ibcnt", "ibcnt", "ThreadIbcnt", &Ni488Library::cnt_},
  }};
  for (const auto& row : kRows) {
    StatusSource& source = this->*row.source;
    // The variables hold the last call of any thread in the process; the functions the
    // calling thread's own. Every status is read right after the call on the thread that
    // made it, so the functions give the true status of that call even when other
    // components of the process use the bus at the same time.
    source.function = reinterpret_cast<int (*)()>(library_.symbol(row.linux_function));
    if (!source.function) {
      void* variable = library_.symbol(row.variable);
      if (!variable) variable = library_.symbol(row.linux_variable);
      source.variable = static_cast<const int*>(variable);
    }
    if (!source.variable && !source.function) {
      *missing = row.variable;
      return false;
    }
  }
  return true;
}

bool Ni488Library::bind_entry_points(std::string* missing) {
  bool ok = true;
  auto need = [&](EntryName names, auto*& slot) {
    if (ok && !resolve(library_, names, slot)) {
      ok = false;
      *missing = names.name;
    }
  };
  need({"ibclr", nullptr}, ibclr);
  need({"ibdev", nullptr}, ibdev);
  need({"ibonl", nullptr}, ibonl);
  need({"ibrd", nullptr}, ibrd);
  need({"ibrsp", nullptr}, ibrsp);
  need({"ibtrg", nullptr}, ibtrg);
  need({"ibwait", nullptr}, ibwait);
  need({"ibwrt", nullptr}, ibwrt);
  need({"ibfindA", "ibfind"}, ibfind);
  need({"ibeos", nullptr}, ibeos);
  need({"ibeot", nullptr}, ibeot);
  need({"ibtmo", nullptr}, ibtmo);
  need({"ibask", nullptr}, ibask);
  need({"ibconfig", nullptr}, ibconfig);
  need({"ibsic", nullptr}, ibsic);
  need({"ibln", nullptr}, ibln);
  need({"ibcmd", nullptr}, ibcmd);
  need({"iblines", nullptr}, iblines);
  need({"ibloc", nullptr}, ibloc);
  need({"ibsre", nullptr}, ibsre);
  need({"FindLstn", nullptr}, FindLstn);
  need({"Receive", nullptr}, Receive);
  need({"PassControl", nullptr}, PassControl);
  need({"SendIFC", nullptr}, SendIFC);
  need({"Trigger", nullptr}, Trigger);
  need({"TriggerList", nullptr}, TriggerList);
  return ok;
}

LibraryStatus Ni488Library::status() const { return {sta_.read(), err_.read(), cnt_.read()}; }

}  // namespace gpib
