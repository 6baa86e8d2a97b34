// GetLastError values in the tool's terms.
#include <windows.h>

#include "platform/Exceptions.h"

TFileFault FileFaultOf(long code) {
  switch (DWORD(code)) {
    case ERROR_SUCCESS:
      return TFileFault::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return TFileFault::NotFound;
    case ERROR_ACCESS_DENIED:
      return TFileFault::AccessDenied;
    case ERROR_WRITE_PROTECT:
      return TFileFault::ReadOnly;
    case ERROR_SHARING_VIOLATION:  // opened by another program
    case ERROR_LOCK_VIOLATION:     // a range of it locked by one
      return TFileFault::Held;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return TFileFault::DiskFull;
    default:
      return TFileFault::Other;
  }
}
