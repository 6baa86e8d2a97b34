// Destinations for a generated sample: the bytes of eight files, each file
// written front to back (files may interleave).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "updater/archive/Archives.h"

// Path of the file relative to the client folder ('/' works on Windows too).
std::string SampleFileName(ArchiveFile file);

class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void Write(ArchiveFile file, const void* data, size_t n) = 0;
};

// Keeps every file in memory; for tests and small sets.
class MemorySampleSink : public SampleSink {
 public:
  void Write(ArchiveFile file, const void* data, size_t n) override;
  const std::vector<uint8_t>& Bytes(ArchiveFile file) const {
    return files_[file.Index()];
  }

 private:
  std::array<std::vector<uint8_t>, kArchiveFileCount> files_;
};

// Writes a client folder: DIR holds the update set, the client archives go
// in its client folder below. Existing files are replaced. Streams through
// fixed buffers, so sets of gigabytes need no more memory than small ones.
// Errors throw std::runtime_error naming the file.
class DirectorySampleSink : public SampleSink {
 public:
  explicit DirectorySampleSink(const std::string& dir);
  ~DirectorySampleSink() override;
  void Write(ArchiveFile file, const void* data, size_t n) override;
  // Flushes and closes all files; throws if any of them failed.
  void Close();

 private:
  struct File {
    std::string path;
    std::vector<char> buffer;
    std::ofstream stream;
  };
  std::array<File, kArchiveFileCount> files_;
};
