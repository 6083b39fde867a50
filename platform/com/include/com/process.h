// What a program needs to know about itself to find the files installed beside it, and
// to hand settings to the modules it loads later in the same process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "com/result.h"

namespace com {

// The folder of the running program's file, with links resolved. E_FAIL (described) when
// the system cannot tell.
Result<std::filesystem::path> executable_folder();

// This process's id, as the system numbers it.
std::uint32_t process_id();

// The folder for temporary files: $TMPDIR when it holds an absolute path, else /tmp. The
// folder is shared with other users unless $TMPDIR says otherwise.
std::filesystem::path temp_folder();

// Sets an environment variable of this process, for libraries that read it when they are
// loaded or create their first object. E_INVALIDARG for a name that cannot be one.
[[nodiscard]] HRESULT set_process_environment(const std::string& name, const std::string& value);

// Which of the standard descriptors 0, 1 and 2 were closed when the program started.
struct ClosedStandardDescriptors {
  bool in = false;
  bool out = false;
  bool err = false;
};

// Opens each closed standard descriptor on /dev/null, so that no file the program (or a
// library it loads) opens later takes its number: output meant for a closed standard
// output would otherwise land in that file. Call it before anything opens a file.
ClosedStandardDescriptors reserve_standard_descriptors();

}  // namespace com
