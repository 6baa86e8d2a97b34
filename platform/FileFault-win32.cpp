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
    case ERROR_CRC:  // a sector the disk cannot read back
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_NOT_READY:  // a medium taken away
    case ERROR_DEVICE_NOT_CONNECTED:
      return TFileFault::DeviceError;
    default:
      return TFileFault::Other;
  }
}
