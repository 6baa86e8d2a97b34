#include "updater/pass/MergePass.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "updater/archive/RecordChecks.h"
#include "updater/archive/Records.h"
#include "updater/messages/UpdateErrors.h"

void StopIfAsked(const std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) throw EInterrupted();
}

UpdateSetInput::UpdateSetInput(const PerArchive<TStream*>& files,
                               const PassBuffers& buffers, bool mapGraphics)
    : Animeinfo(*files[TArchive::Animeinfo], buffers.AinfoWindow.Data,
                buffers.AinfoWindow.Size, nullptr),
      Anime(*files[TArchive::Anime], buffers.AWindow.Data, buffers.AWindow.Size,
            nullptr),
      GraphicinfoMapping(files[TArchive::Graphicinfo]->Map()),
      GraphicMapping(mapGraphics ? files[TArchive::Graphic]->Map() : nullptr),
      Graphicinfo(*files[TArchive::Graphicinfo], buffers.GinfoWindow.Data,
                  buffers.GinfoWindow.Size, GraphicinfoMapping.get()),
      Graphic(*files[TArchive::Graphic]),
      GraphicSize(Graphic.Size()) {}

ClientWriters::ClientWriters(const ClientArchives& files,
                             const UpdatePaths& paths, UpdateSetInput& in,
                             const PassBuffers& buffers,
                             const ClientTails& tails)
    : Graphic(*files[TArchive::Graphic], paths.Client[TArchive::Graphic],
              in.Graphic, in.GraphicMapping.get(), buffers.Graphic.Data,
              buffers.Graphic.Size, buffers.GraphicSpare.Data, &Behind_),
      Graphicinfo(*files[TArchive::Graphicinfo],
                  paths.Client[TArchive::Graphicinfo], buffers.Graphicinfo.Data,
                  buffers.Graphicinfo.Size, &Graphic, tails.Graphicinfo.Whole,
                  &Behind_),
      Anime(*files[TArchive::Anime], paths.Client[TArchive::Anime],
            buffers.Anime.Data, buffers.Anime.Size, &Graphicinfo, -1, &Behind_),
      Animeinfo(*files[TArchive::Animeinfo], paths.Client[TArchive::Animeinfo],
                buffers.Animeinfo.Data, buffers.Animeinfo.Size, &Anime,
                tails.Animeinfo.Whole, &Behind_) {}

ClientWriters::~ClientWriters() {
  try {
    Behind_.Wait();
  } catch (...) {
  }
}

namespace {

// The writers' members, by archive.
template <typename Owner, typename Level>
Level& LevelOf(Owner& owner, TArchive archive) {
  Level* levels[] = {&owner.Animeinfo, &owner.Anime, &owner.Graphicinfo,
                     &owner.Graphic};
  static_assert(sizeof levels / sizeof *levels == kArchiveCount);
  return *levels[size_t(archive)];
}

}  // namespace

ArchiveWriter& ClientWriters::operator[](TArchive archive) {
  return LevelOf<ClientWriters, ArchiveWriter>(*this, archive);
}

const ArchiveWriter& ClientWriters::operator[](TArchive archive) const {
  return LevelOf<const ClientWriters, const ArchiveWriter>(*this, archive);
}

const CountingArchive& ClientCounters::operator[](TArchive archive) const {
  return LevelOf<const ClientCounters, const CountingArchive>(*this, archive);
}

void ClientWriters::Commit(const std::atomic<bool>* stop) {
  for (size_t level = kArchiveCount; level-- > 0;) {
    StopIfAsked(stop);
    (*this)[kArchives[level]].Drain();
    (*this)[kArchives[level]].Sync();
  }
}

// Each archive is cut durably before the next, so that no record ever
// points at data already cut away. An archive that cannot be cut stops the
// rollback: cutting the ones below it would leave its records pointing at
// nothing, so they keep their appended bytes too (which only it points
// at). The user must hear of it along with the error that stopped the pass.
void ClientWriters::RollBack(const std::exception_ptr& cause) {
  std::vector<std::string> kept;
  for (TArchive k : kArchives) {
    ArchiveWriter& archive = (*this)[k];
    if (kept.empty()) {
      try {
        archive.Rollback();
        continue;
      } catch (const Exception&) {
      }
    }
    if (archive.Touched()) kept.push_back(archive.Path());
  }
  if (!kept.empty())
    throw EUpdateError(TMsg::NotRestored, {cause, std::move(kept)});
}

ClientCounters::ClientCounters(const UpdatePaths& paths, const FourSizes& start)
    : Graphic(paths.Client[TArchive::Graphic], start[TArchive::Graphic]),
      Graphicinfo(paths.Client[TArchive::Graphicinfo],
                  start[TArchive::Graphicinfo]),
      Anime(paths.Client[TArchive::Anime], start[TArchive::Anime]),
      Animeinfo(paths.Client[TArchive::Animeinfo], start[TArchive::Animeinfo]) {
}

namespace {

// An address written into a client record must fit its 32-bit field.
template <typename Sink>
uint32_t AddressIn(const Sink& archive) {
  if (archive.Size() > int64_t(UINT32_MAX))
    throw EUpdateError(TMsg::AddressLimit, {archive.Path()});
  return uint32_t(archive.Size());
}

// A graphic whose bytes lie outside the update graphic file, or whose length
// is negative. Out of line: the walk's hot path builds no error text.
[[noreturn]] __attribute__((noinline)) void ThrowGraphicOutside(
    const UpdatePaths& paths, int64_t address, int64_t length, int64_t size,
    const UpdateRecordPlace& at) {
  ErrorDetail detail(paths.Update[TArchive::Graphic], address, length);
  detail.FileSize = size;
  throw EUpdateSetError(EReadError(detail), at,
                        paths.Update[TArchive::Graphicinfo]);
}

// The file whose record made the walk read where it failed: the record
// that pointed there, or the file read itself (a count inside it).
std::string RecordAtFault(const UpdatePaths& paths, const std::string& read,
                          const UpdateRecordPlace& at) {
  if (read == paths.Update[TArchive::Graphicinfo])
    return paths.Update[TArchive::Anime];  // the frame's graphic number
  if (read == paths.Update[TArchive::Anime] && at.Action == 0 && at.Frame < 0)
    return paths.UpdateIndex();  // the animation's address
  return read;
}

// Copies one animation at a time: its index record, then each action's
// header and frames, each frame with its graphic's record and bytes. Every
// copied record gets the new address or number of what it points at.
template <typename Out>
class Walker {
 public:
  Walker(UpdateSetInput& in, Out& out, const UpdatePaths& paths,
         const std::atomic<bool>* stop, MergeTotals& totals)
      : In_(in), Out_(out), Paths_(paths), Stop_(stop), T_(totals) {}

  void Animation(int64_t i) {
    StopIfAsked(Stop_);
    At = UpdateRecordPlace{i, -1, -1, -1};
    const uint8_t* record =
        In_.Animeinfo.Fetch(i * AnimeInfoRecord::Size, AnimeInfoRecord::Size);
    int64_t p = AnimeInfoRecord::DataAddress(record);
    const unsigned actionCount = AnimeInfoRecord::ActionCount(record);
    const uint32_t newAnimationAddress = AddressIn(Out_.Anime);
    uint8_t* out = Out_.Animeinfo.Reserve(AnimeInfoRecord::Size);
    std::memcpy(out, record, AnimeInfoRecord::Size);
    PutU32(out + AnimeInfoRecord::DataAddressOffset, newAnimationAddress);
    ++T_.Animations;
    for (unsigned action = 0; action < actionCount; ++action) {
      At.Action = action;
      p = Action(p);
    }
  }

  // Where the walk is, for the detail of a damaged update set: a few
  // stores per frame, no text until an error is raised.
  UpdateRecordPlace At;

 private:
  // Copies the action at p; returns where the next one begins.
  int64_t Action(int64_t p) {
    At.Frame = At.Graphic = -1;
    const uint8_t* header = In_.Anime.Fetch(p, ActionHeader::Size);
    const int32_t frameCount = ActionHeader::FrameCount(header);
    std::memcpy(Out_.Anime.Reserve(ActionHeader::Size), header,
                ActionHeader::Size);
    p += ActionHeader::Size;
    ++T_.Actions;
    for (int32_t frame = 0; frame < frameCount; ++frame) {
      StopIfAsked(Stop_);
      At.Frame = frame;
      At.Graphic = -1;
      Frame(p);
      p += FrameRecord::Size;
    }
    return p;
  }

  void Frame(int64_t p) {
    const uint8_t* frameRecord = In_.Anime.Fetch(p, FrameRecord::Size);
    const int64_t g = FrameRecord::GraphicNumber(frameRecord);
    const uint32_t newGraphicNumber =
        uint32_t(Out_.Graphicinfo.Size() / GraphicInfoRecord::Size);
    uint8_t* out = Out_.Anime.Reserve(FrameRecord::Size);
    std::memcpy(out, frameRecord, FrameRecord::Size);
    PutU32(out + FrameRecord::GraphicNumberOffset, newGraphicNumber);

    At.Graphic = g;
    const uint8_t* info = In_.Graphicinfo.Fetch(g * GraphicInfoRecord::Size,
                                                GraphicInfoRecord::Size);
    const int64_t address = GraphicInfoRecord::DataAddress(info);
    const int32_t length = GraphicInfoRecord::DataLength(info);
    // Zero bytes are read from nowhere: their address does not matter.
    if (!RangeInside(address, length, In_.GraphicSize))
      ThrowGraphicOutside(Paths_, address, length, In_.GraphicSize, At);
    const uint32_t newGraphicAddress = AddressIn(Out_.Graphic);
    out = Out_.Graphicinfo.Reserve(GraphicInfoRecord::Size);
    std::memcpy(out, info, GraphicInfoRecord::Size);
    PutU32(out + GraphicInfoRecord::GraphicNumberOffset, newGraphicNumber);
    PutU32(out + GraphicInfoRecord::DataAddressOffset, newGraphicAddress);
    Out_.Graphic.Copy(address, length);
    ++T_.Frames;
    ++T_.Graphics;
  }

  UpdateSetInput& In_;
  Out& Out_;
  const UpdatePaths& Paths_;
  const std::atomic<bool>* Stop_;
  MergeTotals& T_;
};

}  // namespace

template <typename Out>
void WalkUpdateSet(UpdateSetInput& in, Out& out, int64_t indexSize,
                   const UpdatePaths& paths, const TProgressEvent& OnProgress,
                   const std::atomic<bool>* stop, MergeTotals& totals,
                   int64_t firstRecord) {
  Walker<Out> walker(in, out, paths, stop, totals);
  try {
    const int64_t recordCount =
        indexSize > 0 ? indexSize / AnimeInfoRecord::Size : 0;
    const int64_t first = std::max<int64_t>(0, firstRecord);
    for (int64_t i = first; i < recordCount; ++i) {
      walker.Animation(i);
      if (OnProgress)
        OnProgress(int32_t((i - first + 1) * 100 / (recordCount - first)));
    }
  } catch (const EUpdateSetError&) {
    throw;
  } catch (const EReadError& error) {
    // A record of the three update indexes could not be read where the
    // walk is. (Graphic bytes are read later, in runs: no place.)
    const std::string& path = error.Detail.Path;
    if (path == paths.UpdateIndex() || path == paths.Update[TArchive::Anime] ||
        path == paths.Update[TArchive::Graphicinfo])
      throw EUpdateSetError(error, walker.At,
                            RecordAtFault(paths, path, walker.At));
    throw;
  }
}

template void WalkUpdateSet<ClientWriters>(UpdateSetInput&, ClientWriters&,
                                           int64_t, const UpdatePaths&,
                                           const TProgressEvent&,
                                           const std::atomic<bool>*,
                                           MergeTotals&, int64_t);
template void WalkUpdateSet<ClientCounters>(UpdateSetInput&, ClientCounters&,
                                            int64_t, const UpdatePaths&,
                                            const TProgressEvent&,
                                            const std::atomic<bool>*,
                                            MergeTotals&, int64_t);
