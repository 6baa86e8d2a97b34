// What the window adds, in Chinese, under the fixed text of an error or of
// the missing-update-set message: what happened, to which file, and what
// the player can do about it. The command line tells the same its own way
// (see cli/).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "updater/Engine.h"

struct WindowAdviceFacts {
  UpdatePaths Paths;  // which files are the set's and which the client's
  // A merge failed and its appended bytes were cut off again.
  bool RolledBack = false;
  // For a full disk: the update set's size and the drive of the client.
  int64_t SetBytes = 0;
  std::string Drive;
};

// Empty when there is nothing to add: the tool's own errors say what to do
// in their text already.
std::string WindowAdvice(const std::exception& error,
                         const WindowAdviceFacts& facts);

// Why no update set was found in the folder: a zip of one lying there, or
// a folder that is no client's root. Empty when neither.
std::string NoUpdateSetAdvice(const SetsNearby& nearby);

// "D:" for a path on a drive letter; otherwise the folder itself.
std::string DriveOf(const std::string& fullPath);
// "12.4 MB", rounded up; small sizes in KB.
std::string ReadableSize(int64_t bytes);
