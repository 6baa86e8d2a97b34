#include "updater/Updater.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/Exceptions.h"
#include "platform/StateFolder.h"
#include "updater/ArchiveWriter.h"
#include "updater/GraphicWriter.h"
#include "updater/HistoryFile.h"
#include "updater/Records.h"
#include "updater/UpdateErrors.h"
#include "updater/UpdateReader.h"

uint8_t Updater::TransferBuffer[Updater::TransferBufferSize];

namespace {

// An address written into a client record must fit its 32-bit field.
uint32_t AddressIn(const ArchiveWriter& archive) {
  if (archive.Size() > int64_t(UINT32_MAX))
    throw EUpdateError(TUpdateErrorId::AddressLimit, {archive.Path()});
  return uint32_t(archive.Size());
}

// A graphic whose bytes lie outside the update graphic file, or whose length
// is negative. Out of line: the walk's hot path builds no error text.
[[noreturn]] __attribute__((noinline)) void ThrowGraphicOutside(
    const std::string& path, int64_t address, int64_t length, int64_t size,
    const UpdateRecordPlace& at) {
  ErrorDetail detail(path, address, length);
  detail.FileSize = size;
  throw EUpdateSetError(EReadError(detail), at);
}

void RequireRepairable(const TornTail& tail, int recordSize,
                       const std::string& path) {
  if (tail.Sound) return;
  throw EUpdateError(TUpdateErrorId::DamagedIndex,
                     {path, std::to_string(recordSize)});
}

// Cuts every client archive back to its size at the start of the pass, top
// down, each cut durable before the next, so that no record ever points at
// data already cut away. An archive that cannot be cut stops the rollback:
// cutting the ones below it would leave its records pointing at nothing, so
// they keep their appended bytes too (which only it points at). The user
// must hear of it along with the error that stopped the pass. Called while
// that error is being handled.
void RollBack(std::initializer_list<ArchiveWriter*> archives,
              const std::string& causeMessage) {
  std::vector<std::string> args{causeMessage};
  for (ArchiveWriter* archive : archives) {
    if (args.size() == 1) {
      try {
        archive->Rollback();
        continue;
      } catch (const Exception&) {
      }
    }
    if (archive->Touched()) args.push_back(archive->Path());
  }
  if (args.size() > 1)
    throw EUpdateError(TUpdateErrorId::NotRestored, std::move(args),
                       TUpdateAction::None, std::current_exception());
}

}  // namespace

Updater::Updater(TFileSystem& fileSystem, const std::string& root)
    : HistoryFolder(UserStateFolder()), FileSystem_(fileSystem), Paths_(root) {}

Updater::~Updater() = default;

namespace {

using StreamField = std::unique_ptr<TStream> Updater::*;
constexpr StreamField kIn[kArchiveCount] = {&Updater::AinfoIn, &Updater::AIn,
                                            &Updater::GinfoIn, &Updater::GIn};
constexpr StreamField kOut[kArchiveCount] = {
    &Updater::AnimeinfoOut, &Updater::AnimeOut, &Updater::GraphicinfoOut,
    &Updater::GraphicOut};

}  // namespace

std::unique_ptr<TStream>& Updater::In(TArchive archive) {
  return this->*kIn[size_t(archive)];
}

std::unique_ptr<TStream>& Updater::Out(TArchive archive) {
  return this->*kOut[size_t(archive)];
}

ClientArchives Updater::Client() {
  ClientArchives files;
  for (TArchive k : kArchives) files[k] = Out(k).get();
  return files;
}

bool Updater::Open(TAccess access) {
  if (State_ != TState::Created)
    throw EUpdateError(TUpdateErrorId::AlreadyOpen, {Paths_.Ainfo});
  if (!FileSystem_.FileExists(Paths_.Ainfo)) {
    State_ = TState::NoUpdateSet;
    return false;
  }
  State_ = TState::OpenFailed;
  UpdateIndexSize = FileSystem_.FileSizeByName(Paths_.Ainfo);
  // One after the other, in the archives' order: the update set, then the
  // client archives.
  for (TArchive k : kArchives)
    In(k) = FileSystem_.OpenFile(Paths_.Update(k), fmOpenRead);
  const TFileMode client =
      access == TAccess::CheckOnly ? fmOpenRead : fmOpenReadWrite;
  for (TArchive k : kArchives)
    Out(k) = FileSystem_.OpenFile(Paths_.Client(k), client);
  Access_ = access;
  State_ = TState::Ready;
  OpenHistory(access == TAccess::Merge);
  return true;
}

void Updater::RequireReady(TUpdateAction action) {
  using Id = TUpdateErrorId;
  switch (State_) {
    case TState::Ready:
      if (action == TUpdateAction::Merge && Access_ == TAccess::CheckOnly)
        throw EUpdateError(Id::OpenedForCheck, {Paths_.Root}, action);
      return;
    case TState::Created:
    case TState::NoUpdateSet:
      throw EUpdateError(Id::NotOpen, {Paths_.Ainfo}, action);
    case TState::OpenFailed:
      throw EUpdateError(Id::NotAllOpen, {Paths_.Root}, action);
    case TState::Merged:
      throw EUpdateError(Id::AlreadyMerged, {Paths_.Root}, action);
    case TState::MergeFailed:
      throw EUpdateError(Id::FailedBefore, {Paths_.Root}, action);
    case TState::Finished:
      throw EUpdateError(Id::Closed, {Paths_.Root}, action);
  }
}

void Updater::Merge(const TProgressEvent& OnProgress) {
  RequireReady(TUpdateAction::Merge);
  try {
    if (RecoverFromHistory()) {
      Totals_ = Walk(OnProgress, true);
    } else {
      // Merged by an earlier run: the same steps to the same end.
      Totals_ = MergeTotals();
      Totals_.Start = ClientSizes();
      if (OnProgress) OnProgress(100);
    }
  } catch (...) {
    State_ = TState::MergeFailed;
    throw;
  }
  State_ = TState::Merged;
}

MergeTotals Updater::Check(const TProgressEvent& OnProgress) {
  RequireReady(TUpdateAction::Check);
  MergeTotals totals = Walk(OnProgress, false);
  PlanCheck(totals);
  return totals;
}

void Updater::StopIfAsked() const {
  if (StopRequest && StopRequest->load(std::memory_order_relaxed))
    throw EInterrupted();
}

// Finds the client indexes' torn tails, refuses damaged ones and, for a
// merge, cuts the torn bytes off durably before anything is appended.
ClientTails Updater::TailsToCut(bool write) {
  const ClientTails tails =
      FindTornTails(*AnimeinfoOut, *AnimeOut, *GraphicinfoOut, *GraphicOut);
  RequireRepairable(tails.Animeinfo, AnimeInfoRecord::Size, Paths_.Animeinfo);
  RequireRepairable(tails.Graphicinfo, GraphicInfoRecord::Size,
                    Paths_.Graphicinfo);
  Repairs_.clear();
  auto cut = [&](const TornTail& tail, TStream& file, const std::string& path) {
    if (!tail.Torn()) return;
    Repairs_.push_back(tail);
    Repairs_.back().Path = path;
    if (!write) return;
    file.Truncate(tail.Whole);
    file.Flush();
  };
  cut(tails.Animeinfo, *AnimeinfoOut, Paths_.Animeinfo);
  cut(tails.Graphicinfo, *GraphicinfoOut, Paths_.Graphicinfo);
  return tails;
}

MergeTotals Updater::Walk(const TProgressEvent& OnProgress, bool write) {
  const ClientTails tails = TailsToCut(write);

  // Windows and buffers are taken once per pass, never per record.
  const MergeBufferSizes& sizes = BufferSizes;
  UpdateReader ainfo(*AinfoIn, std::max<size_t>(sizes.AinfoWindow, 64));
  UpdateReader a(*AIn, std::max<size_t>(sizes.AWindow, 64));
  // Graphics used again are read out of order: through mappings, so that
  // each costs a copy rather than a system call.
  const std::unique_ptr<TFileMapping> ginfoMapping = GinfoIn->Map();
  const std::unique_ptr<TFileMapping> gMapping = write ? GIn->Map() : nullptr;
  UpdateReader ginfo(*GinfoIn, std::max<size_t>(sizes.GinfoWindow, 64),
                     ginfoMapping.get());
  const int64_t gSize = GIn->Size();

  const size_t animeinfoSize = std::max<size_t>(sizes.AnimeinfoBuffer, 64);
  const size_t animeSize = std::max<size_t>(sizes.AnimeBuffer, 64);
  const size_t graphicinfoSize = std::max<size_t>(sizes.GraphicinfoBuffer, 64);
  const size_t graphicSize =
      std::min(std::max<size_t>(sizes.GraphicBuffer, 64), TransferBufferSize);
  // Left uninitialised: a page of a buffer costs memory only once the pass
  // fills it, so a small update set stays small.
  std::unique_ptr<uint8_t[]> buffers;
  if (write)
    buffers.reset(new uint8_t[animeinfoSize + animeSize + graphicinfoSize]);
  uint8_t* animeinfoBuffer = write ? buffers.get() : nullptr;
  uint8_t* animeBuffer = write ? animeinfoBuffer + animeinfoSize : nullptr;
  uint8_t* graphicinfoBuffer = write ? animeBuffer + animeSize : nullptr;

  GraphicWriter graphic(*GraphicOut, Paths_.Graphic, *GIn, gMapping.get(),
                        write ? TransferBuffer : nullptr, graphicSize);
  ArchiveWriter graphicinfo(*GraphicinfoOut, Paths_.Graphicinfo,
                            graphicinfoBuffer, graphicinfoSize, &graphic,
                            tails.Graphicinfo.Whole);
  ArchiveWriter anime(*AnimeOut, Paths_.Anime, animeBuffer, animeSize,
                      &graphicinfo);
  ArchiveWriter animeinfo(*AnimeinfoOut, Paths_.Animeinfo, animeinfoBuffer,
                          animeinfoSize, &anime, tails.Animeinfo.Whole);

  MergeTotals t;
  t.Start[TArchive::Animeinfo] = animeinfo.StartSize();
  t.Start[TArchive::Anime] = anime.StartSize();
  t.Start[TArchive::Graphicinfo] = graphicinfo.StartSize();
  t.Start[TArchive::Graphic] = graphic.StartSize();
  // Before the first byte is appended: where the archives began.
  if (write) RecordStart(t);

  // Where the walk is, for the detail of a damaged update set: a few
  // stores per frame, no text until an error is raised.
  UpdateRecordPlace at;
  try {
    try {
      const int64_t recordCount =
          UpdateIndexSize > 0 ? UpdateIndexSize / AnimeInfoRecord::Size : 0;
      for (int64_t i = 0; i < recordCount; ++i) {
        StopIfAsked();
        at = UpdateRecordPlace{i, -1, -1, -1};
        const uint8_t* record =
            ainfo.Fetch(i * AnimeInfoRecord::Size, AnimeInfoRecord::Size);
        int64_t p = AnimeInfoRecord::DataAddress(record);
        const unsigned actionCount = AnimeInfoRecord::ActionCount(record);
        const uint32_t newAnimationAddress = AddressIn(anime);
        uint8_t* out = animeinfo.Reserve(AnimeInfoRecord::Size);
        std::memcpy(out, record, AnimeInfoRecord::Size);
        PutU32(out + AnimeInfoRecord::DataAddressOffset, newAnimationAddress);
        ++t.Animations;

        for (unsigned action = 0; action < actionCount; ++action) {
          at.Action = action;
          at.Frame = at.Graphic = -1;
          const uint8_t* header = a.Fetch(p, ActionHeader::Size);
          const int32_t frameCount = ActionHeader::FrameCount(header);
          std::memcpy(anime.Reserve(ActionHeader::Size), header,
                      ActionHeader::Size);
          p += ActionHeader::Size;
          ++t.Actions;

          for (int32_t frame = 0; frame < frameCount; ++frame) {
            StopIfAsked();
            at.Frame = frame;
            at.Graphic = -1;
            const uint8_t* frameRecord = a.Fetch(p, FrameRecord::Size);
            const int64_t g = FrameRecord::GraphicNumber(frameRecord);
            const uint32_t newGraphicNumber =
                uint32_t(graphicinfo.Size() / GraphicInfoRecord::Size);
            out = anime.Reserve(FrameRecord::Size);
            std::memcpy(out, frameRecord, FrameRecord::Size);
            PutU32(out + FrameRecord::GraphicNumberOffset, newGraphicNumber);
            p += FrameRecord::Size;

            at.Graphic = g;
            const uint8_t* info = ginfo.Fetch(g * GraphicInfoRecord::Size,
                                              GraphicInfoRecord::Size);
            const int64_t address = GraphicInfoRecord::DataAddress(info);
            const int32_t length = GraphicInfoRecord::DataLength(info);
            // Zero bytes are read from nowhere: their address does not
            // matter.
            if (length < 0 || (length > 0 && address + length > gSize))
              ThrowGraphicOutside(Paths_.G, address, length, gSize, at);
            const uint32_t newGraphicAddress = AddressIn(graphic);
            out = graphicinfo.Reserve(GraphicInfoRecord::Size);
            std::memcpy(out, info, GraphicInfoRecord::Size);
            PutU32(out + GraphicInfoRecord::GraphicNumberOffset,
                   newGraphicNumber);
            PutU32(out + GraphicInfoRecord::DataAddressOffset,
                   newGraphicAddress);
            graphic.Copy(address, length);
            ++t.Frames;
            ++t.Graphics;
          }
        }
        if (OnProgress) OnProgress(int32_t((i + 1) * 100 / recordCount));
      }
    } catch (const EUpdateSetError&) {
      throw;
    } catch (const EReadError& error) {
      // A record of the three update indexes could not be read where the
      // walk is. (Graphic bytes are read later, in runs: no place.)
      const std::string& path = error.Detail.Path;
      if (path == Paths_.Ainfo || path == Paths_.A || path == Paths_.Ginfo)
        throw EUpdateSetError(error, at);
      throw;
    }

    StopIfAsked();
    if (write) {
      // Bottom up, each level durable before the level that points at it.
      // Once the animation index is on disk the merge stands.
      for (ArchiveWriter* level : {static_cast<ArchiveWriter*>(&graphic),
                                   &graphicinfo, &anime, &animeinfo}) {
        StopIfAsked();
        level->Drain();
        level->Sync();
      }
    }
  } catch (const Exception& error) {
    if (write) {
      RollBack({&animeinfo, &anime, &graphicinfo, &graphic}, error.Message);
      ForgetStart();  // rolled back: as if the pass had never begun
    }
    throw;
  } catch (...) {
    if (write) {
      RollBack({&animeinfo, &anime, &graphicinfo, &graphic},
               EUpdateError(TUpdateErrorId::Internal, {}).Message);
      ForgetStart();
    }
    throw;
  }

  FourSizes end;
  end[TArchive::Animeinfo] = animeinfo.Size();
  end[TArchive::Anime] = anime.Size();
  end[TArchive::Graphicinfo] = graphicinfo.Size();
  end[TArchive::Graphic] = graphic.Size();
  for (TArchive k : kArchives) t.Appended[k] = end[k] - t.Start[k];
  if (write) RecordEnd(end);
  return t;
}

void Updater::Finish() {
  if (State_ != TState::Merged)
    throw EUpdateError(TUpdateErrorId::NotMerged, {Paths_.Ainfo});
  State_ = TState::Finished;
  UndeletedFiles_.clear();
  // Deleted while still held: once released, another copy of the tool could
  // open the set and merge it a second time before it is gone.
  for (TArchive k : kArchives)
    if (!FileSystem_.RemoveFile(Paths_.Update(k)))
      UndeletedFiles_.push_back(Paths_.Update(k));
  // Without its index the set is gone for every later run.
  if (UndeletedFiles_.empty() || UndeletedFiles_[0] != Paths_.Ainfo) {
    HistoryEvent deleted;
    deleted.Kind = HistoryEvent::TKind::Deleted;
    Record(deleted, -1);
  }
  History_.reset();
  for (TArchive k : kArchives) In(k).reset();
  // The graphic data before the graphic index that points into it.
  for (TArchive k : {TArchive::Animeinfo, TArchive::Anime, TArchive::Graphic,
                     TArchive::Graphicinfo})
    Out(k).reset();
}
