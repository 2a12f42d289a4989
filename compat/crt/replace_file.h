// Writing a whole file that the player keeps (a screenshot, the clear record, the settings) so
// that it is never seen half written and never written through whatever stands at its name.
#pragma once

#include <cstddef>
#include <string>

namespace compat {

// What happens when something already has the file's name.
enum class ExistingName {
  kReplace,  // the new file takes the name: a record or settings written anew
  kKeep,     // the name is left to what has it and the write fails with EEXIST: a new picture
};

// Writes `size` bytes as the whole content of the file at `path` (a Linux path). The bytes go to
// a new temporary file beside it, created exclusively (never opened through a link or anything
// else at its name), and that file takes the name only once it is complete and flushed to the
// disk: a reader, or a run killed at any moment, finds at `path` either what was there before or
// the whole new file. Neither a link at `path` nor its target is written; kReplace replaces the
// link itself. A regular file that kReplace replaces gives the new one its permission bits (a
// file the player made private stays private); a new file, or one in place of a link, gets the
// usual 0666 less the umask. False, with errno set, when the file could not be written whole (no
// folder, no permission, a full disk, a file size limit) or, with kKeep, the name is taken; then
// only the temporary file is removed and `path` holds what it held before.
bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size, ExistingName existing);

// The calls by which kKeep gives the complete temporary file its free name. The file systems the
// tests run on all have the no-replace rename, so tests put calls of their own here to take the
// hard-link way that a file system without it takes, and to make its steps fail.
struct FreeNameCalls {
  int (*renameNoReplace)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// Installs `calls` (nullptr restores the system's). The caller keeps them alive while installed.
void SetFreeNameCallsForTesting(const FreeNameCalls* calls);

}  // namespace compat
