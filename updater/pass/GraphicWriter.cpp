#include "updater/pass/GraphicWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

GraphicWriter::GraphicWriter(TStream& file, std::string path, TStream& source,
                             TFileMapping* mapping, uint8_t* buffer,
                             size_t capacity, uint8_t* spare,
                             TJobThread* behind)
    : ArchiveWriter(file, std::move(path), buffer, capacity, nullptr, -1,
                    behind),
      Source_(source),
      Mapping_(mapping),
      Spare_(spare && CanWriteBehind() ? spare : nullptr) {}

void GraphicWriter::Copy(int64_t address, int64_t length) {
  if (length <= 0) return;
  Size_ += length;
  if (int64_t(Filled_ + RunLength_ + PieceBytes_) + length >
      int64_t(Capacity_)) {
    Drain();
    if (length > int64_t(Capacity_)) return CopyLarge(address, length);
  }
  if (PieceCount_ == kPieces) Place();
  const size_t n = size_t(length);
  if (RunLength_ > 0 && address == RunStart_ + int64_t(RunLength_)) {
    RunLength_ += n;
    Front_ = std::max(Front_, address + length);
    return;
  }
  if (const uint8_t* held = Held(address, length))
    return AddPiece(address, n, held, false);
  if (RunLength_ > 0 && address >= RunStart_ &&
      address + length <= RunStart_ + int64_t(RunLength_))
    return AddPiece(address, n, nullptr, true);
  if (address < Front_) return AddPiece(address, n, nullptr, false);
  // Further on in the source: a new run.
  Place();
  RunStart_ = address;
  RunLength_ = n;
  Front_ = address + length;
}

void GraphicWriter::AddPiece(int64_t address, size_t length,
                             const uint8_t* held, bool inRun) {
  Pieces_[PieceCount_++] = {RunLength_, address, length, held, inRun};
  PieceBytes_ += length;
}

void GraphicWriter::Place() {
  if (RunLength_ == 0 && PieceCount_ == 0) return;
  if (Written_ + int64_t(Filled_) >= SkipFrom_) {
    Filled_ += PieceBytes_ + RunLength_;
    RunLength_ = 0;
    PieceCount_ = 0;
    PieceBytes_ = 0;
    FetchCount_ = 0;
    return;
  }
  uint8_t* base = Buffer_ + Filled_;
  // The run is read with one call where its first bytes belong; going from
  // the back, each later segment moves right to make room for the pieces
  // before it, and each piece is filled in. Bytes before the first piece
  // inside the run never move, and earlier run bytes are still where they
  // were read when a piece copies them.
  size_t lead = 0;
  while (lead < PieceCount_ && Pieces_[lead].RunOffset == 0) ++lead;
  size_t leadBytes = 0;
  for (size_t k = 0; k < lead; ++k) leadBytes += Pieces_[k].Length;
  uint8_t* run = base + leadBytes;
  if (RunLength_ > 0) {
    Source_.SetPosition(RunStart_);
    Source_.ReadBuffer(run, RunLength_);
  }
  size_t runEnd = RunLength_;
  size_t through = PieceBytes_;  // bytes of pieces 0..k
  for (size_t k = PieceCount_; k-- > 0;) {
    const Piece& piece = Pieces_[k];
    const size_t to = piece.RunOffset + through;  // where the segment goes
    if (runEnd > piece.RunOffset) {
      const size_t segment = runEnd - piece.RunOffset;
      if (k >= lead) std::memmove(base + to, run + piece.RunOffset, segment);
      AddSpan(RunStart_ + int64_t(piece.RunOffset), Filled_ + to, segment);
    }
    FillPiece(piece, run, base + to - piece.Length);
    AddSpan(piece.Source, Filled_ + to - piece.Length, piece.Length);
    runEnd = piece.RunOffset;
    through -= piece.Length;
  }
  if (runEnd > 0) AddSpan(RunStart_, Filled_ + leadBytes, runEnd);
  // Last: each fetched piece's place lies right of every byte that the
  // loop moved or copied after reaching it.
  if (FetchCount_ > 0) {
    const size_t n = FetchCount_;
    FetchCount_ = 0;
    Mapping_->CopyOutMany(Fetches_, n);
  }
  Filled_ += PieceBytes_ + RunLength_;
  RunLength_ = 0;
  PieceCount_ = 0;
  PieceBytes_ = 0;
}

void GraphicWriter::FillPiece(const Piece& piece, const uint8_t* run,
                              uint8_t* to) {
  if (piece.Held) {
    std::memcpy(to, piece.Held, piece.Length);
  } else if (piece.InRun) {
    std::memcpy(to, run + (piece.Source - RunStart_), piece.Length);
  } else if (Mapping_) {
    Fetches_[FetchCount_++] = {piece.Source, to, piece.Length};
  } else {
    Source_.SetPosition(piece.Source);
    Source_.ReadBuffer(to, piece.Length);
  }
}

void GraphicWriter::AddSpan(int64_t source, size_t offset, size_t length) {
  if (SpanCount_ < kSpans) Spans_[SpanCount_++] = {source, offset, length};
}

const uint8_t* GraphicWriter::Held(int64_t address, int64_t length) const {
  for (size_t k = 0; k < SpanCount_; ++k) {
    const Span& s = Spans_[k];
    if (address >= s.Source && address + length <= s.Source + int64_t(s.Length))
      return Buffer_ + s.Offset + size_t(address - s.Source);
  }
  return nullptr;
}

// Larger than the whole buffer: piece by piece, straight through.
void GraphicWriter::CopyLarge(int64_t address, int64_t length) {
  while (length > 0) {
    const size_t piece = size_t(std::min<int64_t>(length, Capacity_));
    if (Written_ < SkipFrom_) {
      Source_.SetPosition(address);
      Source_.ReadBuffer(Buffer_, piece);
    }
    WriteOut(Buffer_, piece);
    address += int64_t(piece);
    length -= int64_t(piece);
  }
}

void GraphicWriter::Drain() {
  Place();
  SpanCount_ = 0;
  if (Filled_ == 0) return;
  if (Spare_) {
    WriteOutBehind(Buffer_, Filled_);
    std::swap(Buffer_, Spare_);
  } else {
    WriteOut(Buffer_, Filled_);
  }
  Filled_ = 0;
}
