#include "tools/SampleSink.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

const char* SampleFileName(SampleFile file) {
  static const char* const kNames[kSampleFileCount] = {
      "Ainfo.bin",
      "A.bin",
      "Ginfo.bin",
      "G.bin",
      "BIN/puk3/Animeinfo_puk3_2.bin",
      "BIN/puk3/Anime_puk3_2.bin",
      "BIN/puk3/Graphicinfo_puk3_1.bin",
      "BIN/puk3/Graphic_puk3_1.bin"};
  return kNames[size_t(file)];
}

void MemorySampleSink::Write(SampleFile file, const void* data, size_t n) {
  auto& bytes = files_[size_t(file)];
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + n);
}

DirectorySampleSink::DirectorySampleSink(const std::string& dir) {
  const fs::path root(dir);
  std::error_code error;
  fs::create_directories(root / "BIN" / "puk3", error);
  if (error) {
    throw std::runtime_error("cannot create folder " +
                             (root / "BIN" / "puk3").string() + ": " +
                             error.message());
  }
  for (int i = 0; i < kSampleFileCount; ++i) {
    File& f = files_[i];
    const fs::path path = root / SampleFileName(SampleFile(i));
    f.path = path.string();
    // Large buffers keep the many small record writes cheap.
    f.buffer.resize(256 * 1024);
    f.stream.rdbuf()->pubsetbuf(f.buffer.data(), f.buffer.size());
    f.stream.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!f.stream) throw std::runtime_error("cannot create file " + f.path);
  }
}

DirectorySampleSink::~DirectorySampleSink() {
  for (File& f : files_) f.stream.close();
}

void DirectorySampleSink::Write(SampleFile file, const void* data, size_t n) {
  File& f = files_[size_t(file)];
  f.stream.write(static_cast<const char*>(data), std::streamsize(n));
  if (!f.stream) throw std::runtime_error("cannot write file " + f.path);
}

void DirectorySampleSink::Close() {
  for (File& f : files_) {
    if (!f.stream.is_open()) continue;
    f.stream.close();
    if (!f.stream) throw std::runtime_error("cannot write file " + f.path);
  }
}
