// Appends graphic bytes to the client graphic data file. The bytes travel
// from the update graphic file through the transfer buffer only.
//
// New graphics lie back to back in the update file: they form a run, read
// with one call however many graphics it holds. A graphic used again does
// not break the run: it becomes a piece placed among the run's bytes when
// the run is read — copied within the buffer when the buffer or the run
// holds it, otherwise taken from the update file's mapping (all such
// pieces of a run in one batch) or, without one, read on its own. The buffer is
// written out when it is full. A graphic larger than the buffer is copied in
// pieces.
//
// Given a spare buffer of the same size and a thread, a full buffer is
// written on the thread while the next one fills (where the archive can be
// written so).
#pragma once

#include <cstdint>

#include "platform/FileMapping.h"
#include "updater/pass/ArchiveWriter.h"

class GraphicWriter : public ArchiveWriter {
 public:
  // source: the update graphic data file; mapping: its mapping, or null;
  // spare: a second buffer of capacity bytes, or null; behind: the thread
  // the pass's writers share, or null.
  GraphicWriter(TStream& file, std::string path, TStream& source,
                TFileMapping* mapping, uint8_t* buffer, size_t capacity,
                uint8_t* spare = nullptr, TJobThread* behind = nullptr);

  // Appends the length bytes at address of the source (already checked to
  // lie inside it).
  void Copy(int64_t address, int64_t length);
  void Drain() override;
  // Bytes that land at or past `position` of the archive are not read from
  // the source: whatever the buffer holds is written in their place. For a
  // replay, whose archive ends there, so that nothing past it is compared:
  // the sizes, the writes and the flushes stay the pass's own.
  void SkipBytesFrom(int64_t position) { SkipFrom_ = position; }

 private:
  // A graphic placed among the run's bytes, before run byte RunOffset.
  struct Piece {
    size_t RunOffset;
    int64_t Source;
    size_t Length;
    const uint8_t* Held;  // its bytes in the buffer, or null
    bool InRun;           // its bytes are earlier bytes of the run
  };
  // Source bytes the buffer holds since it was last written out (the first
  // ones, if there are more).
  struct Span {
    int64_t Source;
    size_t Offset;
    size_t Length;
  };
  static constexpr size_t kPieces = 64;
  static constexpr size_t kSpans = 64;

  void AddPiece(int64_t address, size_t length, const uint8_t* held,
                bool inRun);
  // Reads the run and puts it and the pieces in place at Buffer_ + Filled_.
  void Place();
  void FillPiece(const Piece& piece, const uint8_t* run, uint8_t* to);
  void AddSpan(int64_t source, size_t offset, size_t length);
  const uint8_t* Held(int64_t address, int64_t length) const;
  void CopyLarge(int64_t address, int64_t length);

  TStream& Source_;
  TFileMapping* Mapping_;
  int64_t RunStart_ = 0;
  size_t RunLength_ = 0;
  // The end of the furthest run so far: a graphic starting before it is
  // one used again, a graphic at or after it starts a new run.
  int64_t Front_ = 0;
  Piece Pieces_[kPieces];
  size_t PieceCount_ = 0;
  size_t PieceBytes_ = 0;
  // The pieces Place takes from the mapping, copied out together.
  TFileMapping::TPiece Fetches_[kPieces];
  size_t FetchCount_ = 0;
  Span Spans_[kSpans];
  size_t SpanCount_ = 0;
  int64_t SkipFrom_ = INT64_MAX;
  // The buffer not being filled, which the thread may be writing out.
  uint8_t* Spare_;
};
