// The file the server saves the screen picture into for the spreadsheet to take: one name
// per process in the temporary folder, "q7700" and the process id, ".wmf".
#pragma once

#include <string>

namespace control {

// <temporary folder>/q7700<process id>.wmf
std::string temp_picture_file_name();

// temp_picture_file_name(), made ours before the server writes to it. The folder is often
// shared, and the server's save follows a link found under the name: a link or file
// planted there beforehand would send the picture over a file of the planter's choice. So
// the name is created here as a new empty file, never through a link; whatever already
// holds it is removed first when it is a file or link that may be removed (a stale picture
// of an earlier process with the same id). Empty when the name cannot be had: the picture
// is then left out.
std::string claim_temp_picture_file();

}  // namespace control
