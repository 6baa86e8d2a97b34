// errno values in the tool's terms.
#include <errno.h>

#include "platform/Exceptions.h"

TFileFault FileFaultOf(long code) {
  switch (code) {
    case 0:
      return TFileFault::None;
    case ENOENT:
    case ENOTDIR:
      return TFileFault::NotFound;
    case EACCES:
    case EPERM:
      return TFileFault::AccessDenied;
    case EROFS:
      return TFileFault::ReadOnly;
    case EWOULDBLOCK:  // flock: another opener holds the lock
    case ETXTBSY:      // a running program's file
      return TFileFault::Held;
    case ENOSPC:
    case EDQUOT:
      return TFileFault::DiskFull;
    case EISDIR:
    case ENXIO:
      return TFileFault::NotRegular;
    case EIO:
      return TFileFault::DeviceError;
    default:
      return TFileFault::Other;
  }
}
