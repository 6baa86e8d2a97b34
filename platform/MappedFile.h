// The real file layer's mapping: views of an open file, mapped on demand,
// the least recently used one unmapped when the limit is reached. The view
// calls differ per system (MappedFile-posix.cpp, MappedFile-win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileMapping.h"

class TMappedFile final : public TFileMapping {
 public:
  // Null when the system cannot map the file (the caller reads instead).
  // path: the stream's own, for error details; it outlives the mapping.
  static std::unique_ptr<TMappedFile> Open(intptr_t handle,
                                           const std::string& path,
                                           int64_t size);
  ~TMappedFile() override;

  void CopyOut(int64_t pos, void* buffer, size_t n) override;
  void CopyOutMany(const TPiece* pieces, size_t count) override;
  bool ReadsAside() const override { return true; }
  void ReadAside(int64_t pos, void* buffer, size_t n) override;

 private:
  struct View {
    int64_t Start = 0;
    size_t Length = 0;
    const uint8_t* Data = nullptr;
    uint64_t LastUse = 0;
    // The bytes of it that copies may have brought into memory.
    size_t Touched = 0;
    size_t LastBlock = SIZE_MAX;
  };
  static constexpr int kMaxViews = 16;

  TMappedFile(intptr_t handle, const std::string& path, int64_t size);
  View* ViewOf(int64_t pos);
  // True when a copy at pos should map the window that holds it: it is
  // mapped already, a view is free, or the window has been asked for often
  // enough lately to be worth one. Otherwise the copy reads its bytes.
  bool WorthAView(int64_t pos);
  // Counts what a copy of the n bytes at offset in view may have brought
  // into memory; once what every mapping's copies may have brought passes
  // the bound, the mapping holding the most lets all its views go. Copies
  // out of the process's views are made on one thread at a time (the pass's;
  // ReadAside maps nothing).
  void NoteTouch(View& view, size_t offset, size_t n);
  void LetGo();
  // Raises the read error of the n bytes at pos, with the system's code in
  // Error_ when it gave one.
  [[noreturn]] void Fail(int64_t pos, size_t n) const;
  // Fails unless the n bytes at pos lie inside the file.
  void CheckInside(int64_t pos, size_t n);

  // Backend. A view that cannot be mapped or a piece that cannot be read
  // leaves the system's code in Error_.
  bool CreateSection();
  void CloseSection();
  const uint8_t* MapView(int64_t start, size_t length);
  void UnmapView(const uint8_t* data, size_t length);
  static size_t Granularity();
  // Pieces of at least this many bytes are read instead of copied out of
  // a view, in batches of ReadPieces, which returns how many it read
  // whole before the first it could not.
  static size_t ReadThreshold();
  size_t ReadPieces(const TPiece* pieces, size_t count);
  // Reads the n bytes at pos with the system's positioned read, touching
  // no member; false, with the system's code in *code (0: the file ended
  // first), when they could not be read whole.
  bool ReadAt(int64_t pos, void* buffer, size_t n, long* code) const;

  intptr_t Handle_;
  intptr_t Section_ = 0;
  const std::string& Path_;
  int64_t Size_;
  size_t ViewBytes_;
  int ViewCount_;
  View Views_[kMaxViews];
  // A file in more windows than views: how often lately each window was
  // asked for while not mapped (halved every few misses); empty otherwise.
  std::vector<uint8_t> Asked_;
  size_t Misses_ = 0;
  uint64_t Clock_ = 0;
  size_t ResidentBytes_ = 0;
  size_t Touched_ = 0;
  TMappedFile* Next_ = nullptr;
  long Error_ = 0;
};
