// Interrupts (Ctrl+C, a termination request, a closing terminal or console
// window) as requests rather than kills: a pass that is told of them stops
// at its next safe point and rolls back, instead of dying in the middle of
// a write.
#pragma once

#include <atomic>

// From now on, SIGINT, SIGTERM and SIGHUP (POSIX), or the console's Ctrl+C,
// Ctrl+Break, close, log-off and shut-down events (Windows), set the
// request instead of ending the process.
void CatchInterrupts();
// Set once an interrupt has arrived; never cleared.
const std::atomic<bool>& InterruptRequest();
// The work that interrupts wait for is over. On Windows the system ends
// the process as soon as a close event's handler returns, so that handler
// waits for this.
void InterruptibleWorkDone();
