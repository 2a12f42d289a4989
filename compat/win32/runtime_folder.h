// The per-user folder where the instances of this game meet: named-mutex lock files and the
// list of windows each instance shows.
#pragma once

#include <string>

namespace compat {

// $XDG_RUNTIME_DIR/brisvane-UID, or, without XDG_RUNTIME_DIR, brisvane-UID in the shared
// temporary folder ($TMPDIR, else /tmp). It is made with mode 0700 when missing and used only
// when it is this user's own: a real folder (not a link), owned by the user, closed to group
// and others; in a shared temporary folder anybody could have made the name first.
//
// Opens the checked folder for *at calls: a descriptor, or -1 with `problem` saying why in a
// line fit for a person and `missing` set when the folder above it does not exist.
int OpenRuntimeFolder(std::string* problem, bool* missing);
// The checked folder's path, or "" when it cannot be made or is refused.
std::string RuntimeFolder();
// A name made safe as one file name component (other bytes become %xx).
std::string FileNameFor(const std::string& name);

}  // namespace compat
