// The private folder for scratch copies of images.
#pragma once

#include <filesystem>
#include <string>

#include "imaging/result.h"

namespace imaging {

// The per-user folder for scratch images: $XDG_RUNTIME_DIR/qor when that variable names
// a folder, else qor-<uid> in $TMPDIR (default /tmp). Created with mode 0700 when missing.
// A folder found there is used only when it is ours and private, or a link we own to such
// a folder: cannot_open otherwise, with *why.
Expected<std::filesystem::path> scratch_folder(std::string* why = nullptr);

}  // namespace imaging
