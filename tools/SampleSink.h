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

#include "updater/Archives.h"

// One of the eight files: an archive of the update set or of the client.
struct SampleFile {
  TSide Side;
  TArchive Archive;

  // Its place among the eight: the update set first, then the client
  // archives, each in the archives' order. Files are written, counted and
  // listed in this order.
  constexpr size_t Index() const {
    return size_t(Side) * kArchiveCount + size_t(Archive);
  }
  static constexpr SampleFile At(size_t index) {
    return {TSide(index / kArchiveCount), kArchives[index % kArchiveCount]};
  }
};
constexpr size_t kSampleFileCount = 2 * kArchiveCount;

// All eight in that order: for (SampleFile f : kSampleFiles).
constexpr std::array<SampleFile, kSampleFileCount> kSampleFiles = [] {
  std::array<SampleFile, kSampleFileCount> all{};
  for (size_t i = 0; i < kSampleFileCount; ++i) all[i] = SampleFile::At(i);
  return all;
}();

// Path of the file relative to the client folder ('/' works on Windows too).
std::string SampleFileName(SampleFile file);

class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void Write(SampleFile file, const void* data, size_t n) = 0;
};

// Keeps every file in memory; for tests and small sets.
class MemorySampleSink : public SampleSink {
 public:
  void Write(SampleFile file, const void* data, size_t n) override;
  const std::vector<uint8_t>& Bytes(SampleFile file) const {
    return files_[file.Index()];
  }

 private:
  std::array<std::vector<uint8_t>, kSampleFileCount> files_;
};

// Writes a client folder: DIR holds the update set, the client archives go
// in its client folder below. Existing files are replaced. Streams through
// fixed buffers, so sets of gigabytes need no more memory than small ones.
// Errors throw std::runtime_error naming the file.
class DirectorySampleSink : public SampleSink {
 public:
  explicit DirectorySampleSink(const std::string& dir);
  ~DirectorySampleSink() override;
  void Write(SampleFile file, const void* data, size_t n) override;
  // Flushes and closes all files; throws if any of them failed.
  void Close();

 private:
  struct File {
    std::string path;
    std::vector<char> buffer;
    std::ofstream stream;
  };
  std::array<File, kSampleFileCount> files_;
};
