/*
 * Counts the calls made on a file system and on what it opens, then passes them to the wrapped
 * one. OpenFile wraps each stream in a CountingStream, whose Map wraps each mapping in a
 * CountingMapping. Both add to the counters and phase sums of the one CountingFileSystem they
 * refer to, so it must outlive them. HistoryFolder has to be set before the history is opened,
 * since a stream learns only at opening whether its time goes to the history phase.
 */
#include "bench/CountingFileSystem.h"

#include <chrono>

#include "platform/ForwardingStream.h"

namespace {

// Takes either separator: "data/a.bin" gives "a.bin", a path without one comes back whole, and one
// that ends in a separator gives an empty string.
std::string LastElement(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds the time from its making to its end to a phase, when phases are
// timed.
class PhaseTimer {
 public:
  // A null Phase_ means untimed: the clock is then read at neither end. TimePhases is looked at
  // only here, so both ends agree.
  PhaseTimer(const CountingFileSystem& fs, double* phase)
      : Phase_(fs.TimePhases ? phase : nullptr) {
    if (Phase_) Start_ = std::chrono::steady_clock::now();
  }
  // Runs on an exception too, so the time of a failed call still counts.
  ~PhaseTimer() {
    if (Phase_)
      *Phase_ += std::chrono::duration<double>(
                     std::chrono::steady_clock::now() - Start_)
                     .count();
  }
  // A copy would add the same span twice.
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

 private:
  double* Phase_;
  std::chrono::steady_clock::time_point Start_;
};

// Copies out of a mapping make no system call of their own; they are
// counted apart.
class CountingMapping : public TFileMapping {
 public:
  CountingMapping(std::unique_ptr<TFileMapping> inner, CountingFileSystem& fs,
                  double* reading)
      : Inner_(std::move(inner)), Fs_(fs), Reading_(reading) {}
  void CopyOut(int64_t pos, void* buffer, size_t n) override {
    ++Fs_.MappedCopies;
    PhaseTimer timer(Fs_, Reading_);
    Inner_->CopyOut(pos, buffer, n);
  }
  // A batch may be read with one system call: counted as one call, its
  // pieces as mapped copies.
  void CopyOutMany(const TPiece* pieces, size_t count) override {
    ++Fs_.Calls;
    ++Fs_.MappedBatches;
    // A batch of 5 pieces adds 1 to Calls and to MappedBatches, and 5 to MappedCopies and to
    // BatchedCopies; MappedCopies thus includes the batched ones.
    Fs_.MappedCopies += int64_t(count);
    Fs_.BatchedCopies += int64_t(count);
    PhaseTimer timer(Fs_, Reading_);
    Inner_->CopyOutMany(pieces, count);
  }
  // Read on another thread, beside the pass: counted apart, untimed.
  bool ReadsAside() const override { return Inner_->ReadsAside(); }
  void ReadAside(int64_t pos, void* buffer, size_t n) override {
    // Relaxed order is enough: the count guards no other data.
    Fs_.AsideReads.fetch_add(1, std::memory_order_relaxed);
    Inner_->ReadAside(pos, buffer, n);
  }

 private:
  std::unique_ptr<TFileMapping> Inner_;
  CountingFileSystem& Fs_;
  double* Reading_;
};

class CountingStream : public ForwardingStream {
 public:
  CountingStream(std::unique_ptr<TStream> inner, CountingFileSystem& fs,
                 bool history)
      : ForwardingStream(std::move(inner)), Fs_(fs), History_(history) {}
  int64_t Size() override {
    ++Fs_.Calls;
    PhaseTimer timer(Fs_, Phase(&Fs_.Phases.Other));
    return ForwardingStream::Size();
  }

 protected:
  size_t Read(void* buffer, size_t count) override {
    ++Fs_.Calls;
    ++Fs_.Reads;
    PhaseTimer timer(Fs_, Phase(&Fs_.Phases.Reading));
    return ForwardingStream::Read(buffer, count);
  }
  size_t Write(const void* buffer, size_t count) override {
    ++Fs_.Calls;
    PhaseTimer timer(Fs_, Phase(&Fs_.Phases.Appending));
    return ForwardingStream::Write(buffer, count);
  }

 public:
  void Flush() override {
    ++Fs_.Calls;
    ++Fs_.Flushes;
    double seconds = 0;
    {
      // The inner block ends the timer before seconds is used below; without it the list would get
      // 0. History flushes go straight to their phase and are not listed.
      PhaseTimer timer(Fs_, History_ ? &Fs_.Phases.History : &seconds);
      // A skipped flush is still counted, and listed when phases are timed.
      if (!Fs_.SkipFlushes) ForwardingStream::Flush();
    }
    if (Fs_.TimePhases && !History_)
      Fs_.Phases.Flushes.push_back({LastElement(Path()), seconds});
  }
  void StartWriteBack(int64_t offset, int64_t length) override {
    ++Fs_.Calls;
    PhaseTimer timer(Fs_, Phase(&Fs_.Phases.Appending));
    // Starting write-back also pushes bytes towards the device, so SkipFlushes leaves it out as
    // well.
    if (!Fs_.SkipFlushes) ForwardingStream::StartWriteBack(offset, length);
  }
  void Truncate(int64_t size) override {
    ++Fs_.Calls;
    PhaseTimer timer(Fs_, Phase(&Fs_.Phases.Appending));
    ForwardingStream::Truncate(size);
  }
  // Appends beside the pass count only their calls (see Calls); timed by
  // phase, every call stays on the pass's thread.
  bool CanWriteBehind() const override {
    // The phase sums are plain doubles, which two threads must not add to at once.
    return !Fs_.TimePhases && Inner_->CanWriteBehind();
  }
  std::unique_ptr<TFileMapping> Map() override {
    // Returns before counting, as no mapping is attempted.
    if (Fs_.NoMappings) return nullptr;
    ++Fs_.Calls;
    PhaseTimer timer(Fs_, Phase(&Fs_.Phases.Other));
    std::unique_ptr<TFileMapping> inner = ForwardingStream::Map();
    // A failed mapping stays null, though its call is counted; wrapped, it would look usable and
    // fail at the first copy.
    if (!inner) return nullptr;
    return std::make_unique<CountingMapping>(std::move(inner), Fs_,
                                             Phase(&Fs_.Phases.Copying));
  }

 private:
  double* Phase(double* phase) const {
    // The history outranks the kind of call: a read of a history file adds to History, not to
    // Reading.
    return History_ ? &Fs_.Phases.History : phase;
  }

  CountingFileSystem& Fs_;
  bool History_;
};

}  // namespace

std::unique_ptr<TStream> CountingFileSystem::OpenFile(const std::string& path,
                                                      TFileMode mode) {
  ++Calls;
  // Compares plain text, so the path must spell the folder as HistoryFolder does. An empty
  // HistoryFolder would be a prefix of every path, hence the first test.
  const bool history =
      !HistoryFolder.empty() &&
      path.compare(0, HistoryFolder.size(), HistoryFolder) == 0;
  PhaseTimer timer(*this, history ? &Phases.History : &Phases.Other);
  // The inner open runs while the timer lives, so its time is counted.
  return std::make_unique<CountingStream>(Inner_.OpenFile(path, mode), *this,
                                          history);
}

bool CountingFileSystem::FolderExists(const std::string& path) {
  ++Calls;
  // Calls by path don't check HistoryFolder: their time goes to Other even for history files.
  PhaseTimer timer(*this, &Phases.Other);
  return Inner_.FolderExists(path);
}

bool CountingFileSystem::FileExists(const std::string& path) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  return Inner_.FileExists(path);
}

int64_t CountingFileSystem::FileSizeByName(const std::string& path) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  return Inner_.FileSizeByName(path);
}

void CountingFileSystem::RemoveFile(const std::string& path) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  Inner_.RemoveFile(path);
}

void CountingFileSystem::RenameFile(const std::string& from,
                                    const std::string& to) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  Inner_.RenameFile(from, to);
}

void CountingFileSystem::FlushFolder(const std::string& path) {
  ++Calls;
  ++Flushes;
  double seconds = 0;
  {
    PhaseTimer timer(*this, &seconds);
    if (!SkipFlushes) Inner_.FlushFolder(path);
  }
  // The slash tells folders from files in the list: "data/client" shows as "client/".
  if (TimePhases) Phases.Flushes.push_back({LastElement(path) + "/", seconds});
}

void CountingFileSystem::CreateFolder(const std::string& path) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  Inner_.CreateFolder(path);
}

std::string CountingFileSystem::FullPath(const std::string& path) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  return Inner_.FullPath(path);
}

std::vector<std::string> CountingFileSystem::ListFiles(
    const std::string& folder) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  return Inner_.ListFiles(folder);
}

std::string CountingFileSystem::FolderIdentity(const std::string& path) {
  ++Calls;
  PhaseTimer timer(*this, &Phases.Other);
  return Inner_.FolderIdentity(path);
}
