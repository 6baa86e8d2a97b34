#include "updater/RefusalError.h"

std::string ReadableUtc(int64_t time) {
  std::string t = FormatUtc(time);
  t[10] = ' ';
  t.pop_back();
  return t + " UTC";
}

EUpdateError RefusalError(const Refusal& r, const UpdatePaths& p,
                          const std::string& history) {
  using Id = TUpdateErrorId;
  const std::string when = ReadableUtc(r.Time);
  const std::string archive = r.NamesArchive ? p.Client(r.Archive) : "";
  const std::string found = std::to_string(r.Found),
                    least = std::to_string(r.Least),
                    most = std::to_string(r.Most);
  switch (r.Why) {
    case Refusal::TWhy::CutMergeOutOfBounds:
      return EUpdateError(Id::CutMergeOutOfBounds,
                          {when, archive, found, least, most, history});
    case Refusal::TWhy::CutMergeOtherSet:
      return EUpdateError(Id::CutMergeOtherSet,
                          {when, archive, found, least, history});
    case Refusal::TWhy::CutUndoOutOfBounds:
      return EUpdateError(Id::CutUndoOutOfBounds,
                          {when, archive, found, least, most, history});
    case Refusal::TWhy::NothingToUndo:
      return EUpdateError(Id::NothingToUndo, {p.Root});
    case Refusal::TWhy::UndoAfterCutMerge:
      return EUpdateError(Id::UndoAfterCutMerge, {when});
    case Refusal::TWhy::UndoMovedOn:
      return EUpdateError(Id::UndoMovedOn, {when, archive, found, least});
    case Refusal::TWhy::None:
      break;
  }
  return EUpdateError(Id::Internal, {});
}
