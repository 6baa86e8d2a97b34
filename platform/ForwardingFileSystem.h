// A file system that passes every call to an inner one, for layers that
// watch or interrupt some of the calls (the power-cut layer of the tests,
// the benchmark's counter): they derive from it and override only those.
#pragma once

#include <memory>
#include <string>

#include "platform/Stream.h"

class ForwardingFileSystem : public TFileSystem {
 public:
  // Keeps a reference without owning it, so inner must outlive this object.
  explicit ForwardingFileSystem(TFileSystem& inner) : Inner_(inner) {}

  std::unique_ptr<TStream> OpenFile(const std::string& path,
                                    TFileMode mode) override {
    return Inner_.OpenFile(path, mode);
  }
  bool FileExists(const std::string& path) override {
    return Inner_.FileExists(path);
  }
  bool FolderExists(const std::string& path) override {
    return Inner_.FolderExists(path);
  }
  bool IsReadOnly(const std::string& path) override {
    return Inner_.IsReadOnly(path);
  }
  int64_t FileSizeByName(const std::string& path) override {
    return Inner_.FileSizeByName(path);
  }
  void RemoveFile(const std::string& path) override { Inner_.RemoveFile(path); }
  void RenameFile(const std::string& from, const std::string& to) override {
    Inner_.RenameFile(from, to);
  }
  void FlushFolder(const std::string& path) override {
    Inner_.FlushFolder(path);
  }
  void CreateFolder(const std::string& path) override {
    Inner_.CreateFolder(path);
  }
  std::string FullPath(const std::string& path) override {
    return Inner_.FullPath(path);
  }
  std::string FolderIdentity(const std::string& path) override {
    return Inner_.FolderIdentity(path);
  }
  std::vector<std::string> ListFiles(const std::string& folder) override {
    return Inner_.ListFiles(folder);
  }
  std::vector<std::string> ListFolders(const std::string& folder) override {
    return Inner_.ListFolders(folder);
  }
  std::string TempFolder() override { return Inner_.TempFolder(); }
  std::string CreateUniqueFolder(const std::string& parent,
                                 const std::string& prefix) override {
    return Inner_.CreateUniqueFolder(parent, prefix);
  }
  void RemoveFolder(const std::string& path) override {
    Inner_.RemoveFolder(path);
  }
  int64_t Now() override { return Inner_.Now(); }
  std::string BootIdentity() override { return Inner_.BootIdentity(); }
  void Pause(int milliseconds) override { Inner_.Pause(milliseconds); }
  std::string StateFolder() override { return Inner_.StateFolder(); }
  int64_t FreeSpace(const std::string& folder) override {
    return Inner_.FreeSpace(folder);
  }

 protected:
  // Protected, so that an override can still reach the real operation.
  TFileSystem& Inner_;
};
