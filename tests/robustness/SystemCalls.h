// The calls by which the file layer writes, makes its writes durable and
// cuts files, watched as the system receives them: counted for each file
// (told by its identity, whatever name or handle reaches it), and failed
// on demand with the system's own code. Installed in the test program
// itself: on POSIX its own definitions of pwrite, fsync and ftruncate stand
// before the C library's; on Windows its import table is pointed at
// WriteFile, FlushFileBuffers and SetEndOfFile of its own. Nothing of the
// program under test changes.
#pragma once

#include <map>
#include <string>

enum class TSystemCall { Write, Flush, Truncate };

struct FileCalls {
  int Writes = 0, Flushes = 0, Truncates = 0;
  // A write or a cut since the file's last flush: not surely on the device.
  bool Unflushed = false;
};

// Starts watching (once for the program); forgets what was seen so far.
void WatchSystemCalls();
// What the calls did to the file at path, which must exist when asked
// first (its identity is taken then).
FileCalls CallsTo(const std::string& path);
// The next such call on the file at path fails with the system's code for
// an I/O error of the device (EIO, ERROR_IO_DEVICE); the code is returned.
// Several may wait, each for its file and call.
long FailNext(TSystemCall call, const std::string& path);
