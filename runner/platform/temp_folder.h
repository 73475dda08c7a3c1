#pragma once
// The program's private temporary folder: made at start-up, removed at exit. Sounds, included
// files and extension packages are written into it under unique names.
#include <string>
#include <string_view>

namespace platform {

// Makes the folder "tb_ttt_<n>" (n a random number below 100000) under the base $TMPDIR
// (else /tmp), falling back to /tmp and then to the current folder. A folder that already
// exists is never taken, so programs started together get different folders. Returns false
// when none could be made; the program goes on without one.
bool make_temp_folder();

// Full path of the temp folder ("" when there is none) and the folder it was made in.
const std::string& temp_folder();
const std::string& temp_base();

// temp folder + "/a" + a random number below 100000 + extension, a name no file has yet.
// Without a temp folder the name is relative to the current folder. "" when no free name
// was found.
std::string unique_temp_file_name(std::string_view extension);

// Removes the temp folder with everything in it. Symbolic links are removed, never followed,
// so nothing outside the temp folder is ever deleted.
void remove_temp_folder();

} // namespace platform
