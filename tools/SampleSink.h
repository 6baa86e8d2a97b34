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

// The update set first, then the client archives, kind by kind.
enum class SampleFile {
  Ainfo,
  A,
  Ginfo,
  G,
  Animeinfo,
  Anime,
  Graphicinfo,
  Graphic
};
const int kSampleFileCount = 8;

// Path of the file relative to the client folder ('/' works on Windows too).
const char* SampleFileName(SampleFile file);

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
    return files_[size_t(file)];
  }

 private:
  std::array<std::vector<uint8_t>, kSampleFileCount> files_;
};

// Writes a client folder: DIR holds the update set, DIR/BIN/puk3 the client
// archives. Existing files are replaced. Streams through fixed buffers, so
// sets of gigabytes need no more memory than small ones. Errors throw
// std::runtime_error naming the file.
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
