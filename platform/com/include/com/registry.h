// The class registry of this machine's user: one JSON file shared by every process.
//
// Location: the folder $QOR_REGISTRY, else $XDG_DATA_HOME/qor, else ~/.local/share/qor;
// the folder is created when missing. Readers take a shared lock, writers an exclusive
// one held across the whole read-modify-write, and a write replaces the file atomically,
// so that registrations made by several processes at once all survive and a reader never
// sees half a file. A file that cannot be read or parsed is reported and never
// overwritten: it may hold other components' registrations.
//
// Reading needs no write access (a system-wide registry is usable read-only). Only a
// regular file is read, never waiting on a FIFO; keys nest at most 512 levels. A registry
// file that is a symbolic link is written where the link leads. Temporary files left by a
// writer killed during a write are removed by the next write.
#pragma once

#include <filesystem>
#include <functional>

#include "com/hresult.h"
#include "com/registry_key.h"
#include "com/result.h"

namespace com::registry {

// The registry folder from the environment.
Result<std::filesystem::path> folder();
// The registry file inside that folder.
Result<std::filesystem::path> file();

// A snapshot of the whole registry; an absent file reads as an empty root.
// Fails with REGDB_E_READREGDB (and a description naming the file) when unreadable.
Result<Key> read();

// A transaction: re-reads the registry under the exclusive lock, lets change edit the
// root and writes the result back when change succeeds. A failing change leaves the file
// as it was and its HRESULT is returned.
[[nodiscard]] HRESULT update(const std::function<HRESULT(Key& root)>& change);

}  // namespace com::registry
