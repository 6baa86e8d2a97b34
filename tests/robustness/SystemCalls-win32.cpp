// The watch on Windows: the test program's import table pointed at its own
// WriteFile, FlushFileBuffers and SetEndOfFile, each passing on to the
// system's. The file layer linked into the program calls through that table.
#include <windows.h>

#include <cstring>

#include "platform/Utf.h"
#include "tests/robustness/SystemCallWatch.h"

namespace {

using TWriteFile = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using TFlush = BOOL(WINAPI*)(HANDLE);
using TSetEnd = BOOL(WINAPI*)(HANDLE);

// The system's own functions, once the import table points past them.
TWriteFile RealWrite = nullptr;
TFlush RealFlush = nullptr;
TSetEnd RealSetEnd = nullptr;

// The volume and the file's index on it: the file, by any handle.
std::string IdentityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return std::string();
  return std::to_string(info.dwVolumeSerialNumber) + ":" +
         std::to_string(info.nFileIndexHigh) + ":" +
         std::to_string(info.nFileIndexLow);
}

bool Seen(TSystemCall call, HANDLE h) {
  return NoteSystemCall(call, IdentityOfHandle(h));
}

BOOL WINAPI WatchedWrite(HANDLE h, LPCVOID data, DWORD n, LPDWORD written,
                         LPOVERLAPPED at) {
  if (Seen(TSystemCall::Write, h)) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return RealWrite(h, data, n, written, at);
}

BOOL WINAPI WatchedFlush(HANDLE h) {
  if (Seen(TSystemCall::Flush, h)) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return RealFlush(h);
}

BOOL WINAPI WatchedSetEnd(HANDLE h) {
  if (Seen(TSystemCall::Truncate, h)) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return RealSetEnd(h);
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

long DeviceErrorCode() { return ERROR_IO_DEVICE; }

void WatchSystemCalls() {
  // Once for the program; the tests run on one thread.
  if (!RealWrite) {
    RealWrite = reinterpret_cast<TWriteFile>(
        Redirect("WriteFile", reinterpret_cast<void*>(&WatchedWrite)));
    RealFlush = reinterpret_cast<TFlush>(
        Redirect("FlushFileBuffers", reinterpret_cast<void*>(&WatchedFlush)));
    RealSetEnd = reinterpret_cast<TSetEnd>(
        Redirect("SetEndOfFile", reinterpret_cast<void*>(&WatchedSetEnd)));
  }
  ResetSystemCallWatch(RealWrite && RealFlush && RealSetEnd);
}
