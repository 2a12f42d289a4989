// The per-user folder where the instances of this game meet: named-mutex lock files and the
// list of windows each instance shows.
#pragma once

#include <string>

namespace compat {

// $XDG_RUNTIME_DIR/brisvane-UID (or /tmp/brisvane-UID), created when missing.
std::string RuntimeFolder();
// A name made safe as one file name component (other bytes become %xx).
std::string FileNameFor(const std::string& name);

}  // namespace compat
