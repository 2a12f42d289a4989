// Opening files that come from outside the program (data files, settings, records) so that a
// FIFO, a device or a folder put in a file's place is refused at once: opening such a name in
// the ordinary way can wait forever (a FIFO with no writer) or read without end (a device).
// Every opener of the stand-in layer and the tools goes through here.
#pragma once

#include <cstdio>

namespace compat {

// std::fopen of `path` (a Linux path) with the C library's `mode` ("r", "rb", "w", "a+"...),
// but null, with errno set, unless the name is a regular file once opened. The open itself never
// waits: a FIFO opened to write with no reader fails there (ENXIO), one with a reader, like a
// device or a folder, is closed again and refused. Creating and truncating work as in fopen.
std::FILE* OpenRegularFile(const char* path, const char* mode);

}  // namespace compat
