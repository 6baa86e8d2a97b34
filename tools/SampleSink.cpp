/*
 * Stores generated archive bytes in memory or in a client folder on disk. Both sinks pick a slot
 * by ArchiveFile::Index and append to it, so bytes land in the order of the Write calls. The
 * directory sink opens its files in the constructor; Close reports bytes that could not leave the
 * buffers at the end, while the destructor closes without a report.
 */
#include "tools/SampleSink.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

std::string SampleFileName(ArchiveFile file) {
  return ArchivePath(file.Archive, file.Side, '/');
}

void MemorySampleSink::Write(ArchiveFile file, const void* data, size_t n) {
  auto& bytes = files_[file.Index()];
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + n);
}

DirectorySampleSink::DirectorySampleSink(const std::string& dir) {
  const fs::path root(dir);
  // The client folder first, so that no file is created when it cannot be.
  const char separator = char(fs::path::preferred_separator);
  const fs::path folder = root / ClientFolder(separator);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    throw std::runtime_error("cannot create folder " + folder.string() + ": " +
                             error.message());
  }
  for (ArchiveFile file : kArchiveFiles) {
    File& f = files_[file.Index()];
    const fs::path path = root / SampleFileName(file);
    f.path = path.string();
    // Large buffers keep the many small record writes cheap.
    f.buffer.resize(256 * 1024);
    // Set before open, because a library may ignore a buffer given to an open file.
    f.stream.rdbuf()->pubsetbuf(f.buffer.data(), f.buffer.size());
    f.stream.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!f.stream) throw std::runtime_error("cannot create file " + f.path);
  }
}

DirectorySampleSink::~DirectorySampleSink() {
  for (File& f : files_) f.stream.close();
}

void DirectorySampleSink::Write(ArchiveFile file, const void* data, size_t n) {
  File& f = files_[file.Index()];
  f.stream.write(static_cast<const char*>(data), std::streamsize(n));
  if (!f.stream) throw std::runtime_error("cannot write file " + f.path);
}

void DirectorySampleSink::Close() {
  for (File& f : files_) {
    if (!f.stream.is_open()) continue;
    // Closing flushes what is still buffered and sets failbit when that fails, so the test below
    // also catches a disk that fills up last.
    f.stream.close();
    if (!f.stream) throw std::runtime_error("cannot write file " + f.path);
  }
}
