// Appends graphic bytes to the client graphic data file. The bytes travel
// from the update graphic file through the transfer buffer only: graphics
// that lie back to back in the update file are read with one call, and the
// buffer is written out when it is full. A graphic used again whose bytes
// the buffer already holds is copied within it, without a read. A graphic
// larger than the buffer is copied in pieces.
#pragma once

#include <cstdint>

#include "updater/ArchiveWriter.h"

class GraphicWriter : public ArchiveWriter {
 public:
  // source: the update graphic data file. A null buffer only counts.
  GraphicWriter(TStream& file, std::string path, TStream& source,
                uint8_t* buffer, size_t capacity);

  // Appends the length bytes at address of the source (already checked to
  // lie inside it).
  void Copy(int64_t address, int64_t length);
  void Drain() override;

 private:
  void ReadRun();
  // Where the buffer holds the source bytes [address, address + length), or
  // null.
  const uint8_t* Held(int64_t address, int64_t length) const;

  TStream& Source_;
  int64_t RunStart_ = 0;   // source bytes not yet read into the buffer
  int64_t RunLength_ = 0;  // they belong at Buffer_ + Filled_
  // Runs read into the buffer since it was last written out (the first
  // ones, if there are more).
  struct Span {
    int64_t Source;
    size_t Offset;
    int64_t Length;
  };
  static const size_t kSpans = 64;
  Span Spans_[kSpans];
  size_t SpanCount_ = 0;
};
