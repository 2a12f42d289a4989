// The table of kernel objects behind HANDLEs, shared by the parts of the Win32 stand-in.
#pragma once

#include <memory>

#include "compat/win32/kernel.h"

namespace compat {

// A kernel object behind a handle. Handles are numbers handed out by one table, so a stale
// or foreign handle is recognised rather than followed.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
  virtual DWORD Wait(DWORD milliseconds) = 0;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
// Removes the handle; false when it was not in the table.
bool RemoveHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

}  // namespace compat
