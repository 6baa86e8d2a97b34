// Errors the tool raises itself (beyond the platform's open, read and write
// errors). Their messages are short Simplified Chinese texts with the path.
#pragma once

#include <string>

#include "platform/Exceptions.h"

class EUpdateError : public Exception {
 public:
  explicit EUpdateError(const std::string& message) : Exception(message) {}
};

// The pass was told to stop (Ctrl+C, a termination request) and has rolled
// the client archives back.
class EInterrupted : public EUpdateError {
 public:
  EInterrupted() : EUpdateError("更新被中断") {}
};
