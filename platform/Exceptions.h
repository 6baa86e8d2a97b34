// Error classes of the platform layer. Every error the tool raises derives
// from Exception and carries the message a user reads.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;  // UTF-8
};

// A file could not be opened; the message names the path as it was passed.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& path)
      : Exception("Cannot open file " + path), Path(path) {}
  std::string Path;
};

// Fewer bytes than asked could be read.
class EReadError : public Exception {
 public:
  EReadError() : Exception("Stream read error") {}
};

// Fewer bytes than asked were stored, or a flush or truncation failed.
class EWriteError : public Exception {
 public:
  EWriteError() : Exception("Stream write error") {}
};
