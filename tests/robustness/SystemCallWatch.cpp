/*
 * Keeps one record, behind one mutex, of the write, flush and truncate calls the platform hooks
 * report, keyed by file identity. The hooks ask NoteSystemCall before each real call; tests reset
 * the record, queue failures with FailNext and read the counts with CallsTo.
 */
#include "tests/robustness/SystemCallWatch.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Watch {
  std::mutex Lock;
  bool On = false;
  std::map<std::string, FileCalls> Calls;  // by identity
  // Calls to fail, each once: the file's identity and the call.
  std::vector<std::pair<std::string, TSystemCall>> Failing;
};

Watch& TheWatch() {
  static Watch w;
  return w;
}

}  // namespace

bool NoteSystemCall(TSystemCall call, const std::string& id) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  if (!w.On) return false;
  for (auto f = w.Failing.begin(); f != w.Failing.end(); ++f)
    if (f->first == id && f->second == call) {
      // Erased on its match, so one request fails one call and two equal requests fail two. The
      // return skips the counting below: a failed call changes neither the counts nor Unflushed.
      w.Failing.erase(f);
      return true;
    }
  FileCalls& c = w.Calls[id];
  switch (call) {
    case TSystemCall::Write:
      ++c.Writes;
      c.Unflushed = true;
      break;
    case TSystemCall::Flush:
      ++c.Flushes;
      c.Unflushed = false;
      break;
    case TSystemCall::Truncate:
      ++c.Truncates;
      c.Unflushed = true;
      break;
  }
  return false;
}

void ResetSystemCallWatch(bool on) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  w.On = on;
  w.Calls.clear();
  w.Failing.clear();
}

FileCalls CallsTo(const std::string& path) {
  const std::string id = IdentityOfPath(path);
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  return w.Calls[id];
}

long FailNext(TSystemCall call, const std::string& path) {
  const std::string id = IdentityOfPath(path);
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  w.Failing.emplace_back(id, call);
  return DeviceErrorCode();
}
