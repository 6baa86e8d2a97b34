/*
 * Rebuilds the state of the merge history from its text and makes the names of history files. The
 * parser gathers pieces into lines and hands the sound ones to Apply, in file order, which keeps
 * the merges and what is still pending: a merge line opens a pass, and merged, deleted, recovered
 * and undone lines count only in the state that expects them. The number of merges held is
 * limited, so a removal refers to them by their place among all merge lines, which does not shift
 * when old ones are dropped.
 */
#include "updater/history/MergeHistory.h"

#include <algorithm>
#include <cstring>

#include "updater/history/Checksum.h"
#include "updater/text/Hex.h"

MergeHistory MergeHistory::Parse(const std::string& text) {
  MergeHistory h;
  HistoryParser parser(h);
  parser.Add(text.data(), text.size());
  parser.End();
  return h;
}

MergeHistory MergeHistory::Read(TStream& in, int64_t size) {
  MergeHistory h;
  HistoryParser parser(h);
  uint8_t buffer[16384];
  // Pieces may end in the middle of a line: the parser keeps the part, so the file is never held
  // whole.
  ReadInPieces(in, 0, size, buffer, sizeof buffer,
               [&parser](const uint8_t* piece, size_t n) {
                 parser.Add(reinterpret_cast<const char*>(piece), n);
               });
  parser.End();
  return h;
}

// Offset_ passes over every line, SoundLength_ only moves at a sound one, so a torn tail lies
// beyond it, while a garbled line with a sound one after it lies within. A sound line of 99 bytes
// with its newline, then 20 torn bytes: Offset_ is 120, SoundLength_ 100.
void HistoryParser::Line(size_t length, bool newline) {
  const int64_t end = Offset_ + int64_t(length) + (newline ? 1 : 0);
  HistoryEvent event;
  if (!Overlong_ &&
      ParseHistoryLine(Partial_.data(), Partial_.size(), &event)) {
    History_.Apply(event);
    History_.SoundLength_ = end;
    History_.EndsInNewline_ = newline;
  }
  Offset_ = end;
  Partial_.clear();
  Overlong_ = false;
  Skipped_ = 0;
}

void HistoryParser::Add(const char* text, size_t length) {
  const char* p = text;
  const char* end = text + length;
  while (p != end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = nl ? nl : end;
    // An overlong line is dropped but still counted: Skipped_ takes over the bytes gathered so
    // far, so that Offset_ stays true for the lines after it.
    if (!Overlong_ && Partial_.size() + size_t(stop - p) > kMaxLine) {
      Overlong_ = true;
      Skipped_ = Partial_.size();
      Partial_.clear();
    }
    if (Overlong_)
      Skipped_ += size_t(stop - p);
    else
      Partial_.append(p, stop);
    if (!nl) return;
    Line(Overlong_ ? Skipped_ : Partial_.size(), true);
    p = nl + 1;
  }
}

// A last line without a newline may still be sound; EndsInNewline_ then becomes false.
void HistoryParser::End() {
  if (Overlong_ || !Partial_.empty())
    Line(Overlong_ ? Skipped_ : Partial_.size(), false);
}

const MergeRecord* MergeHistory::LastMerge() const {
  return Merges_.empty() ? nullptr : &Merges_.back();
}

// Newest first, stepping over passes cut short and merges undone: with 1, 2 and 3 completed and 3
// undone, this is 2.
MergeRecord* MergeHistory::UndoableRecord() {
  for (auto m = Merges_.rbegin(); m != Merges_.rend(); ++m)
    if (m->Completed && !m->Undone) return &*m;
  return nullptr;
}

const MergeRecord* MergeHistory::Undoable() const {
  return const_cast<MergeHistory*>(this)->UndoableRecord();
}

void MergeHistory::Apply(const HistoryEvent& e) {
  using K = HistoryEvent::TKind;
  switch (e.Kind) {
    case K::Folder:  // for a person reading the file, and a search
      Folder_ = e.Folder;
      return;
    case K::Merge: {
      MergeRecord m;
      m.Time = e.Time;
      m.Set = e.Set;
      m.Start = e.Sizes;
      m.HasClient = e.HasClient;
      m.Client = e.Client;
      m.HasContent = e.HasContent;
      m.Content = e.Content;
      m.HasBoot = e.HasBoot;
      m.Boot = e.Boot;
      m.HasBuffers = e.HasBuffers;
      m.Buffers = e.Buffers;
      m.FirstRecord = e.FirstRecord;
      // Counted under the condition NumberOf uses, so the others keep their numbers: with merge 1
      // dropped, the next is still 2.
      if (Merges_.size() == kMaxMerges) {
        EarlierMerges_ += Merges_.front().Completed && !Merges_.front().Moved;
        Merges_.pop_front();
      }
      Merges_.push_back(m);
      ++MergeLines_;
      Pending_ = TPending::CutMerge;
      return;
    }
    case K::Merged:
      // CutMerge is set only after a merge was pushed, so back() is the merge this line ends.
      if (Pending_ != TPending::CutMerge) return;
      Merges_.back().Completed = true;
      Merges_.back().End = e.Sizes;
      Merges_.back().HasEndContent = e.HasContent;
      Merges_.back().EndContent = e.Content;
      // The set's sums, taken beside the pass, come with its end.
      if (e.Set.HasContent) {
        Merges_.back().Set.HasContent = true;
        Merges_.back().Set.Sum = e.Set.Sum;
        Merges_.back().Set.Content = e.Set.Content;
      }
      Pending_ = TPending::NotDeleted;
      // Must follow Completed above: LinkLaidAgain counts this merge among those done.
      if (RemovalPending_) LinkLaidAgain();
      return;
    case K::Deleted:
      if (Pending_ != TPending::NotDeleted) return;
      Merges_.back().Deleted = true;
      Pending_ = TPending::None;
      return;
    case K::Recovered:
      if (Pending_ != TPending::CutMerge) return;
      Merges_.back().CutShort = true;
      Pending_ = TPending::None;
      return;
    case K::Undo:
      Undo_ = e;
      Pending_ = TPending::CutUndo;
      return;
    case K::Undone:
      if (Pending_ != TPending::CutUndo) return;
      // Sizes that do not fit the merge mark nothing, yet the undo is settled all the same.
      if (MergeRecord* m = UndoableRecord())
        if (m->End == Undo_.From && m->Start == Undo_.Sizes) {
          m->Undone = true;
          m->UndoneTime = Undo_.Time;
        }
      Pending_ = TPending::None;
      return;
    case K::Forgotten:
      // A removal given up before its first cut: the merges stand.
      if (Pending_ == TPending::None && RemovalPending_ &&
          MergeLines_ == RemovalFrom_) {
        // ApplyRemove marked only merges then standing, so clearing these flags restores them.
        for (int64_t line : RemovalMarked_)
          if (MergeRecord* m = ByLine(line))
            m->Undone = m->Removed = m->Moved = false;
        RemovalPending_ = false;
        RemovalMarked_.clear();
        return;
      }
      if (Pending_ == TPending::CutMerge) Merges_.back().Forgotten = true;
      if (Pending_ == TPending::CutMerge || Pending_ == TPending::CutUndo)
        Pending_ = TPending::None;
      return;
    case K::Remove:
      ApplyRemove(e);
      return;
    case K::Removed:
      RemovalPending_ = false;
      RemovalMarked_.clear();
      return;
    case K::Unknown:
      return;
  }
}

MergeRecord* MergeHistory::ByLine(int64_t line) {
  const int64_t first = MergeLines_ - int64_t(Merges_.size());
  if (line < first || line >= MergeLines_) return nullptr;
  return &Merges_[size_t(line - first)];
}

void MergeHistory::ApplyRemove(const HistoryEvent& e) {
  // The merge taken out: the last standing one that began and ended where
  // the line says; those standing after it are laid again.
  const int64_t first = MergeLines_ - int64_t(Merges_.size());
  int64_t removed = -1;
  for (int64_t i = int64_t(Merges_.size()); i-- > 0;) {
    const MergeRecord& m = Merges_[size_t(i)];
    if (m.Completed && !m.Undone && m.Start == e.Sizes && m.End == e.At) {
      removed = i;
      break;
    }
  }
  Removal_ = e;
  RemovalPending_ = true;
  RemovalFrom_ = MergeLines_;
  RemovalMarked_.clear();
  // The removal stays pending even when no merge held fits it; nothing is marked.
  if (removed < 0) return;
  for (int64_t i = removed; i < int64_t(Merges_.size()); ++i) {
    MergeRecord& m = Merges_[size_t(i)];
    if (!m.Completed || m.Undone) continue;
    m.Undone = true;
    m.UndoneTime = e.Time;
    (i == removed ? m.Removed : m.Moved) = true;
    RemovalMarked_.push_back(first + i);
  }
}

void MergeHistory::LinkLaidAgain() {
  // The n-th merge completed since the removal lays the n-th one it moved.
  size_t done = 0;
  for (const MergeRecord* m : MergesSinceRemoval()) done += m->Completed;
  // Slot 0 is the merge taken out, so slot done is the one just laid again: in that example the
  // first merge completed gives slot 1, C. Merges beyond those moved link to nothing.
  if (done == 0 || done >= RemovalMarked_.size()) return;
  const MergeRecord* moved = ByLine(RemovalMarked_[done]);
  if (!moved) return;
  MergeRecord& laid = Merges_.back();
  laid.LaidAgain = true;
  laid.FirstTime = moved->MergedTime();
  laid.FirstSet = moved->MergedSet();
  // A merge laid again by several removals keeps the first record of its original pass.
  laid.FirstFirstRecord =
      moved->LaidAgain ? moved->FirstFirstRecord : moved->FirstRecord;
}

std::vector<const MergeRecord*> MergeHistory::MergesSinceRemoval() const {
  std::vector<const MergeRecord*> since;
  if (!RemovalPending_) return since;
  const int64_t first = MergeLines_ - int64_t(Merges_.size());
  // Merges since the removal may have been dropped already, hence the later of the two bounds.
  for (int64_t line = std::max(first, RemovalFrom_); line < MergeLines_; ++line)
    since.push_back(&Merges_[size_t(line - first)]);
  return since;
}

// Numbers start at 1. A merge taken out keeps its number, a moved one yields it to the merge that
// lays it again: A 1, B 2, the new C 3. The search is by address, so a copy of a record gives 0.
int64_t MergeHistory::NumberOf(const MergeRecord* merge) const {
  int64_t n = EarlierMerges_;
  for (const MergeRecord& m : Merges_) {
    if (!m.Completed || m.Moved) continue;
    ++n;
    if (&m == merge) return n;
  }
  return 0;
}

// Null too for the number of a merge already dropped, as counting starts past it.
const MergeRecord* MergeHistory::Numbered(int64_t number) const {
  int64_t n = EarlierMerges_;
  for (const MergeRecord& m : Merges_) {
    if (!m.Completed || m.Moved) continue;
    if (++n == number) return &m;
  }
  return nullptr;
}

std::string HistoryFileNameFor(const std::string& identity) {
  return "client-" + Hex64(Fnv1a64Of(identity.data(), identity.size())) +
         ".log";
}

std::string HistoryFileName(const std::string& fullPath, bool caseless) {
  std::string key = fullPath;
  // Folds ASCII letters only, before the hash, so that spellings differing in their case share one
  // name.
  if (caseless)
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  // The readable part: the path's last characters that are safe in a file
  // name on every system, others as one "_" each run.
  std::string readable;
  for (char c : key) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (safe)
      readable += c;
    else if (!readable.empty() && readable.back() != '_')
      readable += '_';
  }
  while (!readable.empty() &&
         (readable.back() == '_' || readable.back() == '.'))
    readable.pop_back();
  const size_t kKeep = 40;
  // The cut may leave a "_" or "." in front, so the front is trimmed after it.
  if (readable.size() > kKeep) readable.erase(0, readable.size() - kKeep);
  while (!readable.empty() && (readable[0] == '_' || readable[0] == '.'))
    readable.erase(0, 1);
  // The hash covers the whole key, telling apart paths whose readable parts agree. "C:\My Games\",
  // caseless, gives "c_my_games-", the hash and ".log".
  return (readable.empty() ? "" : readable + "-") +
         Hex64(Fnv1a64Of(key.data(), key.size())) + ".log";
}
