// _fullpath of the platform's C runtime, for the game's code (declared with <windows.h>).
#pragma once

#include <cstddef>

// The absolute path of the file or folder that the Windows-style name `relPath` leads to,
// resolved as every opener of this layer resolves names (either slash, any letter case; see
// compat/crt/paths.h) and made canonical: no "." or ".." components or doubled slashes, and links
// followed, so that every spelling of one file gives one path. It is written to `absPath` when it
// fits in `maxLength` bytes with its terminating zero, or, when `absPath` is null, to a buffer
// of its own that the caller frees with free. Null when the name leads to nothing that exists
// (unlike the platform's, which also makes the path of a missing file: here a missing file's
// spelling on disk is unknown) or the path does not fit.
char* _fullpath(char* absPath, const char* relPath, std::size_t maxLength);
