#include "updater/Updater.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "updater/archive/Records.h"
#include "updater/history/Checksum.h"
#include "updater/history/ClientFingerprint.h"
#include "updater/history/ContentHash.h"
#include "updater/history/CutBack.h"
#include "updater/history/EarlierMerge.h"
#include "updater/history/SetSums.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/pass/MergePass.h"
#include "updater/pass/PassReplay.h"

uint8_t Updater::TransferBuffer[Updater::TransferBufferSize];

namespace {

// The append buffers' sizes as a pass has them, in the archives' order.
FourSizes BufferSizesOf(const PassBuffers& b) {
  FourSizes s;
  s[TArchive::Animeinfo] = int64_t(b.Animeinfo.Size);
  s[TArchive::Anime] = int64_t(b.Anime.Size);
  s[TArchive::Graphicinfo] = int64_t(b.Graphicinfo.Size);
  s[TArchive::Graphic] = int64_t(b.Graphic.Size);
  return s;
}

void RequireRepairable(const TornTail& tail, int recordSize,
                       const std::string& path) {
  if (tail.Sound) return;
  throw EUpdateError(TMsg::DamagedIndex, {path, recordSize});
}

}  // namespace

Updater::Updater(TFileSystem& fileSystem, const std::string& root)
    : Updater(fileSystem, UpdatePaths(root)) {}

Updater::Updater(TFileSystem& fileSystem, const std::string& root,
                 const std::string& setFolder)
    : Updater(fileSystem, UpdatePaths(root, setFolder)) {}

Updater::Updater(TFileSystem& fileSystem, const UpdatePaths& paths)
    : HistoryFolder(fileSystem.StateFolder()),
      FileSystem_(fileSystem),
      Paths_(paths),
      Journal_(fileSystem) {}

Updater::~Updater() = default;

// The eight files by archive, in the archives' order.
std::unique_ptr<TStream>& Updater::In(TArchive archive) {
  using Field = std::unique_ptr<TStream> Updater::*;
  static constexpr Field kIn[] = {&Updater::AinfoIn, &Updater::AIn,
                                  &Updater::GinfoIn, &Updater::GIn};
  static_assert(std::size(kIn) == kArchiveCount);
  return this->*kIn[size_t(archive)];
}

std::unique_ptr<TStream>& Updater::Out(TArchive archive) {
  using Field = std::unique_ptr<TStream> Updater::*;
  static constexpr Field kOut[] = {&Updater::AnimeinfoOut, &Updater::AnimeOut,
                                   &Updater::GraphicinfoOut,
                                   &Updater::GraphicOut};
  static_assert(std::size(kOut) == kArchiveCount);
  return this->*kOut[size_t(archive)];
}

ClientArchives Updater::Client() {
  ClientArchives files;
  for (TArchive k : kArchives) files[k] = Out(k).get();
  return files;
}

bool Updater::Open(TAccess access) {
  if (State_ != TState::Created)
    throw EUpdateError(TMsg::AlreadyOpen, {Paths_.UpdateIndex()});
  // What a run cut short between the deletions of a merged set left of it
  // is deleted when its content proves it that set's (a check only says
  // so), rather than taken for a set to open (or merge again).
  const bool write = access == TAccess::Merge;
  if (!FileSystem_.FileExists(Paths_.UpdateIndex())) {
    State_ = TState::NoUpdateSet;
    DeleteLeftovers(write);
    return false;
  }
  State_ = TState::OpenFailed;
  UpdateIndexSize = FileSystem_.FileSizeByName(Paths_.UpdateIndex());
  // One after the other, in the archives' order: the update set, then the
  // client archives. A merge holds them unshared; a check looks beside the
  // game.
  const TFileMode update =
      access == TAccess::CheckOnly ? fmOpenReadShared : fmOpenRead;
  for (TArchive k : kArchives) {
    try {
      In(k) = FileSystem_.OpenFile(Paths_.Update[k], update);
    } catch (const EFOpenError&) {
      // The index without the rest: what a run cut short between the
      // deletions of a merged set left of it is deleted, rather than
      // refused at every later start.
      if (!FileSystem_.FileExists(Paths_.Update[k]) && DeleteLeftovers(write)) {
        State_ = TState::NoUpdateSet;
        return false;
      }
      throw;
    }
  }
  const TFileMode client =
      access == TAccess::CheckOnly ? fmOpenReadShared : fmOpenReadWrite;
  for (TArchive k : kArchives)
    Out(k) = FileSystem_.OpenFile(Paths_.Client[k], client);
  ReadOnlyArchives_.clear();
  if (access == TAccess::CheckOnly)
    for (TArchive k : kArchives)
      if (FileSystem_.IsReadOnly(Paths_.Client[k]))
        ReadOnlyArchives_.push_back(Paths_.Client[k]);
  Access_ = access;
  // A history refused (see HistoryJournal::Open) leaves the Updater failed.
  Journal_.OnWait = OnHistoryWait;
  Journal_.Open(HistoryFolder, Paths_.Root, access == TAccess::Merge);
  // A folder whose identity changed since a pass or undo was cut short:
  // its history found by the content it left here.
  Journal_.TakeUpFoundByContent(Client(), PresentSet(), Prover());
  State_ = TState::Ready;
  return true;
}

bool Updater::DeleteLeftovers(bool write) {
  // The files opened so far let go first, on every system alike: Windows
  // keeps a file held here from being measured, read or deleted by name.
  const auto letGo = [this] {
    for (TArchive k : kArchives) In(k).reset();
  };
  return ::DeleteLeftovers(FileSystem_, HistoryFolder, Paths_, write, letGo,
                           Leftovers_);
}

void Updater::HashContent(TSum sum) {
  if (Present_.HasContent && Present_.Sum == sum) return;
  // The transfer buffer is free until the pass begins; the files' pages
  // read here are those the pass reads next.
  for (TArchive k : kArchives)
    Present_.Content[k] = ContentHashOf(
        *In(k), k == TArchive::Animeinfo ? UpdateIndexSize : In(k)->Size(),
        TransferBuffer, TransferBufferSize, sum);
  Present_.HasContent = true;
  Present_.Sum = sum;
}

TPresentSet Updater::PresentSet() {
  return [this](bool withContent, TSum sum) -> const SetIdentity& {
    if (!Identified_) Identify();
    if (withContent) HashContent(sum);
    return Present_;
  };
}

TProvePass Updater::Prover() {
  return [this](const MergeRecord& merge, int64_t records) {
    return Replay(merge, records);
  };
}

uint64_t Updater::IndexHash(TStream& index, int64_t size) {
  // The transfer buffer is free until the pass begins.
  Fnv1a64 hash;
  ReadInPieces(index, 0, size, TransferBuffer, TransferBufferSize,
               [&hash](const uint8_t* piece, size_t n) { hash.Add(piece, n); });
  return hash.Value();
}

void Updater::Identify() {
  // The index's size as Open took it, which the pass goes by.
  for (TArchive k : kArchives)
    Present_.Files[k] =
        k == TArchive::Animeinfo ? UpdateIndexSize : In(k)->Size();
  Present_.IndexHash = IndexHash(*AinfoIn, UpdateIndexSize);
  Identified_ = true;
}

int64_t Updater::UpdateSetBytes() {
  int64_t total = 0;
  for (TArchive k : kArchives)
    if (In(k)) total += In(k)->Size();
  return total;
}

namespace {

// The last merge whose set could be the present one, another version of
// it or its first part, by sizes alone: only then is the set's content
// read, with that merge's construction of sums. Null when none.
const MergeRecord* MayBeOfThisSet(const MergeHistory& history,
                                  const SetIdentity& present) {
  const TArchive index = TArchive::Animeinfo;
  const auto& merges = history.Merges();
  for (auto m = merges.rbegin(); m != merges.rend(); ++m) {
    if (!m->Completed || m->Undone) continue;
    if (m->Set.Files[index] == present.Files[index] &&
        m->Set.IndexHash == present.IndexHash)
      return &*m;
    bool rest = m->Set.Files[index] < present.Files[index];
    for (TArchive k : kArchives)
      rest = rest && (k == index || m->Set.Files[k] == present.Files[k]);
    if (rest) return &*m;
  }
  return nullptr;
}

}  // namespace

bool Updater::IndexBeginsWith(const SetIdentity& recorded) {
  const int64_t size = recorded.Files[TArchive::Animeinfo];
  if (size > UpdateIndexSize) return false;
  if (IndexHash(*AinfoIn, size) != recorded.IndexHash) return false;
  return !recorded.HasContent ||
         ContentHashOf(*AinfoIn, size, TransferBuffer, TransferBufferSize,
                       recorded.Sum) == recorded.Content[TArchive::Animeinfo];
}

std::optional<EarlierMergeFound> Updater::EarlierMerge() {
  RequireReady(TUpdateAction::None);
  const MergeHistory* history = Journal_.History();
  if (!history) return std::nullopt;
  if (!Identified_) Identify();
  // A history of no merge of its own: a folder whose identity changed
  // (moved to another disk, mounted again) has its merges in the history
  // of the folder it was, found by the content they left here.
  const bool ownEmpty =
      history->Merges().empty() && history->EarlierMerges() == 0;
  std::vector<std::pair<std::string, MergeHistory>> others;
  const MergeRecord* like = MayBeOfThisSet(*history, Present_);
  TSum sum = like && like->Set.HasContent ? like->Set.Sum : TSum::Xxh3;
  if (ownEmpty)
    for (auto& other : Journal_.OtherHistories())
      if (const MergeRecord* m = MayBeOfThisSet(other.second, Present_)) {
        if (!like && m->Set.HasContent) sum = m->Set.Sum;
        others.push_back(std::move(other));
      }
  if (!like && others.empty()) return std::nullopt;
  HashContent(sum);
  const std::optional<MergeRecord> part = Completes();
  const auto beginsWith = [this, &part](const SetIdentity& recorded) {
    // The part this merge completes is no merge of it to be told.
    if (part && recorded.IndexHash == part->Set.IndexHash &&
        recorded.Files == part->Set.Files)
      return false;
    return IndexBeginsWith(recorded);
  };
  // Of another folder's history: only merges made on this client, by the
  // content before their start.
  bool elsewhere = false;
  const auto replay = [this, &elsewhere](const MergeRecord& merge,
                                         int64_t records) {
    PassProof none;  // what cannot be replayed proves nothing held
    none.Appended[TArchive::Animeinfo] = 1;
    try {
      uint64_t content = 0;
      if (elsewhere &&
          (!merge.HasContent ||
           !ClientContentFingerprint(Client(), merge.Start, &content) ||
           content != merge.Content))
        return none;
      return Replay(merge, records);
    } catch (const EInterrupted&) {
      throw;
    } catch (const Exception&) {
      return none;
    }
  };
  const FourSizes now = SizesOf(Client());
  std::optional<EarlierMergeFound> found =
      EarlierMergeOf(*history, Present_, now, beginsWith, replay);
  if (found) return found;
  elsewhere = true;
  for (const auto& [path, other] : others) {
    found = EarlierMergeOf(other, Present_, now, beginsWith, replay);
    if (!found) continue;
    found->Elsewhere = path;
    found->Undoable = false;
    return found;
  }
  return std::nullopt;
}

std::optional<MergeRecord> Updater::Completes() {
  RequireReady(TUpdateAction::None);
  const MergeHistory* history = Journal_.History();
  if (!history) return std::nullopt;
  const MergeRecord* m = history->LastMerge();
  // The last merge, whole and standing, nothing appended after it.
  if (!m || !m->Completed || m->Undone || history->Undoable() != m ||
      history->Pending() == MergeHistory::TPending::CutMerge ||
      history->Pending() == MergeHistory::TPending::CutUndo ||
      SizesOf(Client()) != m->End)
    return std::nullopt;
  if (!Identified_) Identify();
  SetIdentity recorded = m->Set;
  if (recorded.Files[TArchive::Animeinfo] >=
      Present_.Files[TArchive::Animeinfo])
    return std::nullopt;
  for (TArchive k : kArchives)
    if (k != TArchive::Animeinfo && recorded.Files[k] != Present_.Files[k])
      return std::nullopt;
  HashContent(recorded.Sum);
  if (RelationOf(recorded, Present_, [this](const SetIdentity& r) {
        return IndexBeginsWith(r);
      }) != TSetRelation::Prefix)
    return std::nullopt;
  const int64_t records =
      recorded.Files[TArchive::Animeinfo] / int64_t(AnimeInfoRecord::Size);
  try {
    if (!Replay(*m, records).Whole()) return std::nullopt;
  } catch (const EInterrupted&) {
    throw;
  } catch (const Exception&) {
    return std::nullopt;
  }
  return *m;
}

RecoveryPlan Updater::Recover(bool write) {
  Recovered_.clear();
  MergedBefore_ = false;
  if (!Journal_.Kept()) return RecoveryPlan();
  StopIfAsked();
  const RecoveryPlan plan = Journal_.Recover(
      PresentSet(), Client(), Paths_, Prover(), write, Again, Recovered_);
  ContinueFrom_ =
      plan.Action == RecoveryPlan::TAction::Continue ? plan.Records : 0;
  MergedBefore_ = plan.Action == RecoveryPlan::TAction::DeleteOnly ||
                  plan.Action == RecoveryPlan::TAction::RecordEnd;
  return plan;
}

void Updater::RequireReady(TUpdateAction action) {
  switch (State_) {
    case TState::Ready:
      if (action == TUpdateAction::Merge && Access_ == TAccess::CheckOnly)
        throw EUpdateError(TMsg::OpenedForCheck, {Paths_.Root, action});
      return;
    case TState::Created:
    case TState::NoUpdateSet:
      throw EUpdateError(TMsg::NotOpen, {Paths_.UpdateIndex(), action});
    case TState::OpenFailed:
      throw EUpdateError(TMsg::NotAllOpen, {Paths_.Root, action});
    case TState::Merged:
      throw EUpdateError(TMsg::AlreadyMerged, {Paths_.Root, action});
    case TState::MergeFailed:
      throw EUpdateError(TMsg::FailedBefore, {Paths_.Root, action});
    case TState::Finished:
      throw EUpdateError(TMsg::Closed, {Paths_.Root, action});
  }
}

void Updater::Merge(const TProgressEvent& OnProgress) {
  RequireReady(TUpdateAction::Merge);
  try {
    Recover(true);
    if (!MergedBefore_) {
      Totals_ = MergeWalk(OnProgress, FirstRecordToMerge());
    } else {
      // Merged by an earlier run: the same steps to the same end.
      Totals_ = MergeTotals();
      Totals_.Start = SizesOf(Client());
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
  Repairs_.clear();
  const RecoveryPlan plan = Recover(false);
  using A = RecoveryPlan::TAction;
  if (plan.Action == A::DeleteOnly || plan.Action == A::RecordEnd) {
    MergeTotals t;
    t.Start = SizesOf(Client());
    if (OnProgress) OnProgress(100);
    return t;
  }
  // The merge would start where the cut leaves the archives; the cut takes
  // any partial record with it.
  if (plan.Action == A::CutBack || plan.Action == A::FinishUndo)
    return CountFrom(plan.CutTo, OnProgress);
  return CheckWalk(OnProgress, FirstRecordToMerge());
}

int64_t Updater::FirstRecordToMerge() {
  // A pass cut short that goes on after another program's bytes.
  if (ContinueFrom_ > 0) return ContinueFrom_;
  // A download cut short, merged in part, now whole: the rest of it.
  const std::optional<MergeRecord> part = Completes();
  if (!part) return 0;
  const int64_t first =
      part->Set.Files[TArchive::Animeinfo] / int64_t(AnimeInfoRecord::Size);
  const FourSizes now = SizesOf(Client());
  Recovered_.push_back(
      {RecoveryNote::TKind::Completed, part->Time, now, now, first});
  return first;
}

void Updater::StopIfAsked() const { ::StopIfAsked(StopRequest); }

// Finds the client indexes' torn tails, refuses damaged ones and, for a
// merge, cuts the torn bytes off durably before anything is appended.
ClientTails Updater::TailsToCut(bool write) {
  const ClientTails tails = FindTornTails(Client());
  RequireRepairable(tails.Animeinfo, AnimeInfoRecord::Size,
                    Paths_.Client[TArchive::Animeinfo]);
  RequireRepairable(tails.Graphicinfo, GraphicInfoRecord::Size,
                    Paths_.Client[TArchive::Graphicinfo]);
  Repairs_.clear();
  auto cut = [&](const TornTail& tail, TStream& file, const std::string& path) {
    if (!tail.Torn()) return;
    Repairs_.push_back(tail);
    Repairs_.back().Path = path;
    if (!write) return;
    file.Truncate(tail.Whole);
    file.Flush();
  };
  cut(tails.Animeinfo, *AnimeinfoOut, Paths_.Client[TArchive::Animeinfo]);
  cut(tails.Graphicinfo, *GraphicinfoOut, Paths_.Client[TArchive::Graphicinfo]);
  return tails;
}

PerArchive<TStream*> Updater::UpdateSet() {
  PerArchive<TStream*> files;
  for (TArchive k : kArchives) files[k] = In(k).get();
  return files;
}

MergeTotals Updater::MergeWalk(const TProgressEvent& OnProgress,
                               int64_t firstRecord) {
  if (!Identified_) Identify();
  // The end line proves by content which files are this set's, for the run
  // that finds them left after a cut between the deletions: summed beside
  // the pass (unless a question before it had them summed already).
  std::optional<SetSums> sums;
  if (Journal_.Kept() && !(Present_.HasContent && Present_.Sum == TSum::Xxh3))
    sums.emplace(UpdateSet(), Present_.Files);
  const ClientTails tails = TailsToCut(true);
  const PassBuffers buffers(BufferSizes, TransferBuffer, TransferBufferSize);
  UpdateSetInput in(UpdateSet(), buffers, true);
  ClientWriters out(Client(), Paths_, in, buffers, tails);
  MergeTotals t;
  t.Start = StartSizesOf(out);
  // Before the first byte is appended: where the archives began, and where
  // the pass will flush.
  Journal_.RecordStart(Present_, Client(), t.Start, BufferSizesOf(buffers),
                       firstRecord);
  try {
    WalkUpdateSet(in, out, UpdateIndexSize, Paths_, OnProgress, StopRequest, t,
                  firstRecord);
    StopIfAsked();
    out.Commit(StopRequest);
  } catch (...) {
    out.RollBack(std::current_exception());
    Journal_.ForgetStart();  // rolled back: as if the pass had never begun
    throw;
  }
  t.EndedAt(SizesOf(out));
  if (sums && !sums->Take(&Present_)) Present_.HasContent = false;
  Journal_.RecordEnd(Client(), SizesOf(out), Present_);
  return t;
}

MergeTotals Updater::CheckWalk(const TProgressEvent& OnProgress,
                               int64_t firstRecord) {
  const ClientTails tails = TailsToCut(false);
  FourSizes start = SizesOf(Client());
  start[TArchive::Animeinfo] = tails.Animeinfo.Whole;
  start[TArchive::Graphicinfo] = tails.Graphicinfo.Whole;
  return CountFrom(start, OnProgress, firstRecord);
}

MergeTotals Updater::CountFrom(const FourSizes& start,
                               const TProgressEvent& OnProgress,
                               int64_t firstRecord) {
  const PassBuffers buffers(BufferSizes, TransferBuffer, TransferBufferSize);
  UpdateSetInput in(UpdateSet(), buffers, false);
  ClientCounters out(Paths_, start);
  MergeTotals t;
  t.Start = start;
  WalkUpdateSet(in, out, UpdateIndexSize, Paths_, OnProgress, StopRequest, t,
                firstRecord);
  StopIfAsked();
  t.EndedAt(SizesOf(out));
  return t;
}

PassProof Updater::Replay(const MergeRecord& merge, int64_t records) {
  // The buffers that pass had, which fix where it flushed; an earlier
  // version's had the sizes this one has by default.
  MergeBufferSizes sizes;
  if (merge.HasBuffers) {
    sizes.AnimeinfoBuffer = size_t(merge.Buffers[TArchive::Animeinfo]);
    sizes.AnimeBuffer = size_t(merge.Buffers[TArchive::Anime]);
    sizes.GraphicinfoBuffer = size_t(merge.Buffers[TArchive::Graphicinfo]);
    sizes.GraphicBuffer = size_t(merge.Buffers[TArchive::Graphic]);
  }
  const int64_t indexSize =
      records >= 0 ? records * int64_t(AnimeInfoRecord::Size) : UpdateIndexSize;
  return ReplayPass(UpdateSet(), indexSize, merge.FirstRecord, Client(), Paths_,
                    merge.Start, sizes, TransferBuffer, TransferBufferSize,
                    StopRequest);
}

void Updater::Finish() {
  if (State_ != TState::Merged)
    throw EUpdateError(TMsg::NotMerged, {Paths_.UpdateIndex()});
  State_ = TState::Finished;
  UndeletedFiles_.clear();
  // Deleted while still held: once released, another copy of the tool could
  // open the set and merge it a second time before it is gone.
  for (TArchive k : kArchives) {
    try {
      FileSystem_.RemoveFile(Paths_.Update[k]);
    } catch (const EWriteError& refused) {
      UndeletedFiles_.push_back(refused.Detail);
    }
  }
  // Let go, the files deleted while held are gone (some systems remove a
  // held file only once its last holder closes it, and may fail to then).
  for (TArchive k : kArchives) In(k).reset();
  // The removals on the device before the history says they were made:
  // else a power cut could bring the set back after the history had let go
  // of it, and the next run would merge it a second time.
  bool durable = true;
  try {
    FileSystem_.FlushFolder(Paths_.SetFolder);
  } catch (const EWriteError&) {
    durable = false;
  }
  // A file still there is not deleted, whatever the removal said.
  for (TArchive k : kArchives) {
    const std::string& path = Paths_.Update[k];
    bool named = false;
    for (const ErrorDetail& d : UndeletedFiles_)
      named = named || d.Path == path;
    if (!named && FileSystem_.FileExists(path))
      UndeletedFiles_.push_back(ErrorDetail(path));
  }
  // Without its index the set is gone for every later run: only then is
  // its deletion recorded.
  const bool indexGone = !FileSystem_.FileExists(Paths_.UpdateIndex());
  if (durable && indexGone) Journal_.RecordDeleted();
  Journal_.Close();
  // The graphic data before the graphic index that points into it.
  for (TArchive k : {TArchive::Animeinfo, TArchive::Anime, TArchive::Graphic,
                     TArchive::Graphicinfo})
    Out(k).reset();
}
