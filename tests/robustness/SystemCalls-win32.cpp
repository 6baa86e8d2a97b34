// The watch on Windows: the test program's import table pointed at its own
// WriteFile, FlushFileBuffers and SetEndOfFile, each passing on to the
// system's. The file layer linked into the program calls through that table.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Utf.h"
#include "tests/robustness/SystemCalls.h"

namespace {

using TWriteFile = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using TFlush = BOOL(WINAPI*)(HANDLE);
using TSetEnd = BOOL(WINAPI*)(HANDLE);

struct Watch {
  std::mutex Lock;
  bool On = false;
  std::map<std::string, FileCalls> Calls;  // by identity
  // Calls to fail, each once: the file's identity and the call.
  std::vector<std::pair<std::string, TSystemCall>> Failing;
  TWriteFile RealWrite = nullptr;
  TFlush RealFlush = nullptr;
  TSetEnd RealSetEnd = nullptr;
};

Watch& TheWatch() {
  static Watch w;
  return w;
}

// The volume and the file's index on it: the file, by any handle.
std::string IdentityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return std::string();
  return std::to_string(info.dwVolumeSerialNumber) + ":" +
         std::to_string(info.nFileIndexHigh) + ":" +
         std::to_string(info.nFileIndexLow);
}

std::string IdentityOfPath(const std::string& path) {
  const HANDLE h = ::CreateFileW(
      Utf8ToWide(path).c_str(), 0,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  const std::string id = IdentityOfHandle(h);
  ::CloseHandle(h);
  return id;
}

bool Seen(TSystemCall call, HANDLE h) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  if (!w.On) return false;
  const std::string id = IdentityOfHandle(h);
  for (auto f = w.Failing.begin(); f != w.Failing.end(); ++f)
    if (f->first == id && f->second == call) {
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

BOOL WINAPI WatchedWrite(HANDLE h, LPCVOID data, DWORD n, LPDWORD written,
                         LPOVERLAPPED at) {
  if (Seen(TSystemCall::Write, h)) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return TheWatch().RealWrite(h, data, n, written, at);
}

BOOL WINAPI WatchedFlush(HANDLE h) {
  if (Seen(TSystemCall::Flush, h)) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return TheWatch().RealFlush(h);
}

BOOL WINAPI WatchedSetEnd(HANDLE h) {
  if (Seen(TSystemCall::Truncate, h)) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return TheWatch().RealSetEnd(h);
}

// Points the program's import of kernel32's `name` at `hook`; returns what
// it pointed at.
void* Redirect(const char* name, void* hook) {
  auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  void* original = nullptr;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(
           base + imports.VirtualAddress);
       d->Name; ++d) {
    if (_stricmp(reinterpret_cast<char*>(base + d->Name), "kernel32.dll") != 0)
      continue;
    auto* names =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
        continue;
      DWORD old;
      ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function,
                       PAGE_READWRITE, &old);
      original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
      ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old,
                       &old);
    }
  }
  return original;
}

}  // namespace

void WatchSystemCalls() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  if (!w.RealWrite) {
    w.RealWrite = reinterpret_cast<TWriteFile>(
        Redirect("WriteFile", reinterpret_cast<void*>(&WatchedWrite)));
    w.RealFlush = reinterpret_cast<TFlush>(
        Redirect("FlushFileBuffers", reinterpret_cast<void*>(&WatchedFlush)));
    w.RealSetEnd = reinterpret_cast<TSetEnd>(
        Redirect("SetEndOfFile", reinterpret_cast<void*>(&WatchedSetEnd)));
  }
  w.On = w.RealWrite && w.RealFlush && w.RealSetEnd;
  w.Calls.clear();
  w.Failing.clear();
}

FileCalls CallsTo(const std::string& path) {
  Watch& w = TheWatch();
  const std::string id = IdentityOfPath(path);
  std::lock_guard<std::mutex> hold(w.Lock);
  return w.Calls[id];
}

long FailNext(TSystemCall call, const std::string& path) {
  Watch& w = TheWatch();
  const std::string id = IdentityOfPath(path);
  std::lock_guard<std::mutex> hold(w.Lock);
  w.Failing.emplace_back(id, call);
  return ERROR_IO_DEVICE;
}
