// What the two watches of system calls share (see SystemCalls.h): the
// calls seen on each file, told by its identity, and the calls to fail.
// Each platform's watch gives the identities and installs its hooks.
#pragma once

#include <string>

#include "tests/robustness/SystemCalls.h"

// Notes a call on the file of that identity; true when it is to fail (it
// was asked to, once). Nothing is noted while the watch is off.
bool NoteSystemCall(TSystemCall call, const std::string& fileIdentity);
// Forgets what was seen and asked; on: whether calls are noted from now.
void ResetSystemCallWatch(bool on);

// The platform's part: the identity of the file at path (empty when it
// cannot be had), and its code for an I/O error of the device.
std::string IdentityOfPath(const std::string& path);
long DeviceErrorCode();
