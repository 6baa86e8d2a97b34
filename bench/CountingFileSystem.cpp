#include "bench/CountingFileSystem.h"

#include "platform/ForwardingStream.h"

namespace {

// Copies out of a mapping make no system call of their own; they are
// counted apart.
class CountingMapping : public TFileMapping {
 public:
  CountingMapping(std::unique_ptr<TFileMapping> inner, CountingFileSystem& fs)
      : Inner_(std::move(inner)), Fs_(fs) {}
  void CopyOut(int64_t pos, void* buffer, size_t n) override {
    ++Fs_.MappedCopies;
    Inner_->CopyOut(pos, buffer, n);
  }

 private:
  std::unique_ptr<TFileMapping> Inner_;
  CountingFileSystem& Fs_;
};

class CountingStream : public ForwardingStream {
 public:
  CountingStream(std::unique_ptr<TStream> inner, CountingFileSystem& fs)
      : ForwardingStream(std::move(inner)), Fs_(fs) {}
  int64_t Size() override {
    ++Fs_.Calls;
    return ForwardingStream::Size();
  }
  size_t Read(void* buffer, size_t count) override {
    ++Fs_.Calls;
    ++Fs_.Reads;
    return ForwardingStream::Read(buffer, count);
  }
  size_t Write(const void* buffer, size_t count) override {
    ++Fs_.Calls;
    return ForwardingStream::Write(buffer, count);
  }
  void Flush() override {
    ++Fs_.Calls;
    ++Fs_.Flushes;
    if (!Fs_.SkipFlushes) ForwardingStream::Flush();
  }
  void StartWriteBack(int64_t offset, int64_t length) override {
    ++Fs_.Calls;
    if (!Fs_.SkipFlushes) ForwardingStream::StartWriteBack(offset, length);
  }
  void Truncate(int64_t size) override {
    ++Fs_.Calls;
    ForwardingStream::Truncate(size);
  }
  std::unique_ptr<TFileMapping> Map() override {
    if (Fs_.NoMappings) return nullptr;
    ++Fs_.Calls;
    std::unique_ptr<TFileMapping> inner = ForwardingStream::Map();
    if (!inner) return nullptr;
    return std::make_unique<CountingMapping>(std::move(inner), Fs_);
  }

 private:
  CountingFileSystem& Fs_;
};

}  // namespace

std::unique_ptr<TStream> CountingFileSystem::OpenFile(const std::string& path,
                                                      TFileMode mode) {
  ++Calls;
  return std::make_unique<CountingStream>(Inner_.OpenFile(path, mode), *this);
}

bool CountingFileSystem::FolderExists(const std::string& path) {
  ++Calls;
  return Inner_.FolderExists(path);
}

bool CountingFileSystem::FileExists(const std::string& path) {
  ++Calls;
  return Inner_.FileExists(path);
}

int64_t CountingFileSystem::FileSizeByName(const std::string& path) {
  ++Calls;
  return Inner_.FileSizeByName(path);
}

bool CountingFileSystem::RemoveFile(const std::string& path, long* code) {
  ++Calls;
  return Inner_.RemoveFile(path, code);
}

void CountingFileSystem::RenameFile(const std::string& from,
                                    const std::string& to) {
  ++Calls;
  Inner_.RenameFile(from, to);
}

bool CountingFileSystem::FlushFolder(const std::string& path) {
  ++Calls;
  ++Flushes;
  return SkipFlushes || Inner_.FlushFolder(path);
}

void CountingFileSystem::CreateFolder(const std::string& path) {
  ++Calls;
  Inner_.CreateFolder(path);
}

std::string CountingFileSystem::FullPath(const std::string& path) {
  ++Calls;
  return Inner_.FullPath(path);
}

std::string CountingFileSystem::FolderIdentity(const std::string& path) {
  ++Calls;
  return Inner_.FolderIdentity(path);
}
