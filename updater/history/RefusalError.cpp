#include "updater/history/RefusalError.h"

EUpdateError RefusalError(const Refusal& r, const UpdatePaths& p,
                          const std::string& history) {
  if (!r.Why) return EUpdateError(TMsg::Internal, {});
  // The archive's three places stay empty when it names none.
  TErrorValue archive, found, least, most;
  if (r.NamesArchive) {
    archive = p.Client[r.Archive];
    found = r.Found;
    least = r.Least;
    most = r.Most;
  }
  return EUpdateError(*r.Why,
                      {r.Time, archive, found, least, most, history, p.Root});
}
