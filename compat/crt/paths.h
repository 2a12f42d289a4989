// Windows-style paths on Linux. The game names its files relative to the working directory with
// backslashes (".\data\stage\stage01.dat") and, as Windows does, regardless of letter case; every
// entry point of the stand-in layer that opens a file resolves the name through here.
#pragma once

#include <string>

namespace compat {

// Turns backslashes into slashes, drops "." components and doubled slashes, and matches each
// component against the folder's entries without regard to case when the exact name is missing.
// Returns the path with the components that exist spelt as on disk; missing components keep the
// given spelling, so a path for a new file (a screenshot, "clear.dat") comes back usable for
// writing. A name of PATH_MAX bytes or more, longer than any path the system opens, is not
// looked at: it comes back empty, which names no file. The work is linear in the name's length.
std::string ResolvePath(const std::string& windowsPath);

// ResolvePath for a file the game opens to read: the stage files, meshes, pictures, effects,
// sounds and music. The name goes to the trace of unattended runs (see file_trace.h) first.
std::string ResolveReadPath(const std::string& windowsPath);

}  // namespace compat
