// Error classes of the platform layer. Every error the tool raises derives
// from Exception and carries the message a user reads.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Why the system refused a file, in the tool's own terms.
enum class TFileFault {
  None,          // no reason known
  NotFound,      // the file or a folder on its path is missing
  AccessDenied,  // no permission
  ReadOnly,      // a read-only file or medium, opened for writing
  Held,          // another program holds it open
  DiskFull,
  NotRegular,   // a folder, a device, a pipe
  DeviceError,  // the device failed to read or write (a bad sector, a
                // medium taken away)
  Other,        // see the system's code
};

// The fault a system error code stands for: errno on POSIX, GetLastError on
// Windows (by backend).
TFileFault FileFaultOf(long systemCode);

// Where and why, beside the message: set where an error is raised, for the
// command-line tool to tell. The window shows the message alone (its texts
// are fixed), so nothing here ever changes Message.
struct ErrorDetail {
  ErrorDetail() = default;
  explicit ErrorDetail(std::string path, TFileFault fault = TFileFault::None,
                       long code = 0)
      : Path(std::move(path)), Fault(fault), SystemCode(code) {}
  // The Length bytes at Offset of path.
  ErrorDetail(std::string path, int64_t offset, int64_t length)
      : Path(std::move(path)), Offset(offset), Length(length) {}

  std::string Path;  // the file, when known
  TFileFault Fault = TFileFault::None;
  long SystemCode = 0;  // errno or GetLastError; 0 when none
  // The bytes concerned, when known: Length bytes at Offset, in a file of
  // FileSize bytes.
  int64_t Offset = -1, Length = -1, FileSize = -1;
};

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  Exception(std::string message, ErrorDetail detail)
      : Message(std::move(message)), Detail(std::move(detail)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;  // UTF-8
  ErrorDetail Detail;
};

// A file could not be opened; the message names the path as it was passed.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& path,
                       TFileFault fault = TFileFault::None, long code = 0)
      : Exception("Cannot open file " + path, ErrorDetail(path, fault, code)),
        Path(path) {}
  // With the system's error code (errno, GetLastError).
  EFOpenError(const std::string& path, long systemCode)
      : EFOpenError(path, FileFaultOf(systemCode), systemCode) {}
  std::string Path;
};

// Fewer bytes than asked could be read, or the file's size could not be.
class EReadError : public Exception {
 public:
  EReadError() : Exception("Stream read error") {}
  explicit EReadError(ErrorDetail detail)
      : Exception("Stream read error", std::move(detail)) {}
  // A query of path (its size, its identity) that the system refused with
  // this code.
  EReadError(const std::string& path, long systemCode)
      : EReadError(ErrorDetail{path, FileFaultOf(systemCode), systemCode}) {}
};

// Fewer bytes than asked were stored, or a flush or truncation failed.
class EWriteError : public Exception {
 public:
  EWriteError() : Exception("Stream write error") {}
  explicit EWriteError(ErrorDetail detail)
      : Exception("Stream write error", std::move(detail)) {}
  // A flush or truncation of path that the system refused with this code.
  EWriteError(const std::string& path, long systemCode)
      : EWriteError(ErrorDetail{path, FileFaultOf(systemCode), systemCode}) {}
};
