/*
 * Turns a history event into one line of text and back. A line holds a UTC date, a kind, key=value
 * fields in a fixed order and an FNV-1a check over all the text before it. ParseHistoryLine
 * verifies the check first, then reads the date and kind and walks the fields with a cursor, so
 * the order in which AppendHistoryLine writes them must stay the same in both. Unknown kinds, and
 * extra fields after the known ones, still count as sound.
 */
#include "updater/HistoryLine.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "updater/Checksum.h"

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back: the civil-calendar arithmetic in eras of 400 years.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969 with
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // The divisions take out the leap days, so that dividing by 365 gives the year of the era. Day 0
  // has doe 135080: (135080 - 92 + 3 - 0) / 365 is 369, which leads back to January 1970.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = int64_t(yoe) + era * 400 + (*m <= 2);
}

// 20 characters and a null (for years 0 to 9999).
void FormatUtcInto(int64_t time, char (&out)[64]) {
  int64_t days = time / 86400, seconds = time % 86400;
  // Division truncates toward zero, so a time before 1970 borrows a day: -1 becomes day -1 with
  // 86399 seconds, or 1969-12-31T23:59:59Z.
  if (seconds < 0) seconds += 86400, --days;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  std::snprintf(out, sizeof out, "%04" PRId64 "-%02u-%02uT%02u:%02u:%02uZ", y,
                m, d, unsigned(seconds / 3600), unsigned(seconds / 60 % 60),
                unsigned(seconds % 60));
}

const char* Name(HistoryEvent::TKind kind) {
  switch (kind) {
    case HistoryEvent::TKind::Folder:
      return "folder";
    case HistoryEvent::TKind::Merge:
      return "merge";
    case HistoryEvent::TKind::Merged:
      return "merged";
    case HistoryEvent::TKind::Deleted:
      return "deleted";
    case HistoryEvent::TKind::Recovered:
      return "recovered";
    case HistoryEvent::TKind::Undo:
      return "undo";
    case HistoryEvent::TKind::Undone:
      return "undone";
    case HistoryEvent::TKind::Forgotten:
      return "forgotten";
    case HistoryEvent::TKind::Unknown:
      break;
  }
  return "unknown";
}

void AppendSizes(std::string& out, const char* key, const FourSizes& s) {
  // Four 64-bit values with their commas take at most 83 characters, so the text fits with each
  // key used here and n is the full length.
  char text[128];
  const int n = std::snprintf(
      text, sizeof text, " %s=%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64,
      key, s.Values[0], s.Values[1], s.Values[2], s.Values[3]);
  out.append(text, size_t(n));
}

void AppendClient(std::string& out, const HistoryEvent& e) {
  if (!e.HasClient) return;
  char text[40];
  std::snprintf(text, sizeof text, " client=%016" PRIx64, e.Client);
  out.append(text);
}

// A cursor over the fields of a line: "key=value" words after one space
// each.
struct Fields {
  const char* P;
  const char* End;

  // The value of the next field, which must be key.
  bool Next(const char* key, const char** value, size_t* length) {
    const size_t k = std::strlen(key);
    // The k + 2 characters are the space, the key and the '='. P moves only on a match, so a
    // caller can try another key at the same place; the value may be empty.
    if (size_t(End - P) < k + 2 || P[0] != ' ' ||
        std::memcmp(P + 1, key, k) != 0 || P[1 + k] != '=')
      return false;
    P += k + 2;
    const char* stop = P;
    while (stop != End && *stop != ' ') ++stop;
    *value = P;
    *length = size_t(stop - P);
    P = stop;
    return true;
  }
  // An optional field: true when absent, or present and sound.
  bool Hash(const char* key, bool* present, uint64_t* value) {
    const char* v;
    size_t n;
    const char* at = P;
    if (!Next(key, &v, &n)) {
      P = at;
      *present = false;
      return true;
    }
    *present = true;
    return ParseHex64(std::string(v, n), value);
  }
  // Passes over fields a later version added: " key=value" words.
  bool Rest() {
    while (P != End) {
      // Turns down a doubled or trailing space and an empty key; the test below turns down a word
      // without '='. " a=1 b=" passes, " a" does not.
      if (*P != ' ' || P + 1 == End || P[1] == ' ' || P[1] == '=') return false;
      ++P;
      bool key = false;
      while (P != End && *P != ' ') key |= *P++ == '=';
      if (!key) return false;
    }
    return true;
  }
  // Reads exactly four unsigned decimal numbers with single commas, the form AppendSizes gives
  // sizes that are not negative. A failure may leave s partly filled, which is why
  // ParseHistoryLine works on a local event.
  bool Sizes(const char* key, FourSizes* s) {
    const char* v;
    size_t n;
    if (!Next(key, &v, &n)) return false;
    const char* e = v + n;
    for (size_t k = 0; k < kArchiveCount; ++k) {
      if (v == e || *v < '0' || *v > '9') return false;
      int64_t x = 0;
      for (; v != e && *v >= '0' && *v <= '9'; ++v) {
        const int d = *v - '0';
        // Tested before multiplying, since signed overflow is undefined. With x at
        // 922337203685477580, a digit 7 still fits and gives INT64_MAX, while an 8 is turned down.
        if (x > (INT64_MAX - d) / 10) return false;
        x = x * 10 + d;
      }
      s->Values[k] = x;
      if (k + 1 < kArchiveCount && (v == e || *v++ != ',')) return false;
    }
    // Characters after the fourth number make the field unsound, as in "1,2,3,4,5".
    return v == e;
  }
};

}  // namespace

std::string FormatUtc(int64_t time) {
  char text[64];
  FormatUtcInto(time, text);
  return text;
}

bool ParseUtc(const char* t, size_t length, int64_t* time) {
  static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
  if (length != sizeof kShape - 1) return false;
  // In the shape, 'd' stands for a digit and the other characters must match exactly, so number
  // below can convert without checks of its own.
  for (size_t k = 0; k < length; ++k)
    if (kShape[k] == 'd' ? (t[k] < '0' || t[k] > '9') : t[k] != kShape[k])
      return false;
  auto number = [t](size_t at, size_t n) {
    int64_t v = 0;
    for (size_t k = at; k < at + n; ++k) v = v * 10 + (t[k] - '0');
    return v;
  };
  const int64_t y = number(0, 4), mo = number(5, 2), d = number(8, 2),
                h = number(11, 2), mi = number(14, 2), s = number(17, 2);
  // Seconds end at 59, so a leap second written as 60 is turned down.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
    return false;
  *time = DaysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 +
          mi * 60 + s;
  return true;
}

void AppendHistoryLine(const HistoryEvent& e, std::string& out) {
  // The check must cover this line alone: HistoryFile::Append passes a string that may already
  // hold the folder line.
  const size_t start = out.size();
  char date[64];
  FormatUtcInto(e.Time, date);
  out.append(date);
  out += ' ';
  out.append(Name(e.Kind));
  switch (e.Kind) {
    case HistoryEvent::TKind::Folder:
      out.append(" path=");
      // A line ends at its newline; a name cannot hold one here.
      for (char c : e.Folder) out += c == '\n' || c == '\r' ? '?' : c;
      break;
    case HistoryEvent::TKind::Merge: {
      char hash[40];
      std::snprintf(hash, sizeof hash, " set=%016" PRIx64, e.Set.IndexHash);
      out.append(hash);
      AppendSizes(out, "files", e.Set.Files);
      AppendSizes(out, "start", e.Sizes);
      AppendClient(out, e);
      break;
    }
    case HistoryEvent::TKind::Merged:
      AppendSizes(out, "end", e.Sizes);
      break;
    case HistoryEvent::TKind::Undo:
      AppendSizes(out, "from", e.From);
      AppendSizes(out, "to", e.Sizes);
      AppendClient(out, e);
      break;
    case HistoryEvent::TKind::Deleted:
    case HistoryEvent::TKind::Recovered:
    case HistoryEvent::TKind::Undone:
    case HistoryEvent::TKind::Forgotten:
    case HistoryEvent::TKind::Unknown:
      break;
  }
  char check[40];
  // The hash is taken before the check is appended, so it covers the date up to the last field,
  // but not the " #" or the newline.
  std::snprintf(check, sizeof check, " #%016" PRIx64 "\n",
                Fnv1a64Of(out.data() + start, out.size() - start));
  out.append(check);
}

bool ParseHistoryLine(const char* line, size_t length, HistoryEvent* event) {
  // A carriage return left by CR LF line ends is not part of the checked text.
  if (length > 0 && line[length - 1] == '\r') --length;
  // The check: " #" and sixteen digits, after the text it checks.
  if (length < 20 + 1 + 1 + 18) return false;
  // The offset of the check is also the length of the text it covers. The length test above leaves
  // room for the date, a space and at least one character of the kind.
  const size_t body = length - 18;
  if (line[body] != ' ' || line[body + 1] != '#') return false;
  uint64_t check;
  if (!ParseHex64(std::string(line + body + 2, 16), &check) ||
      check != Fnv1a64Of(line, body))
    return false;

  // Filled locally, so the caller's event stays untouched when the line is turned down.
  HistoryEvent e;
  if (!ParseUtc(line, 20, &e.Time) || line[20] != ' ') return false;
  const char* name = line + 21;
  const char* end = line + body;
  const char* stop = name;
  while (stop != end && *stop != ' ') ++stop;
  const std::string kind(name, stop);
  Fields f{stop, end};
  if (kind == "folder") {
    const char* v;
    size_t n;
    // Next ends the value at the first space, but v still marks its start: for "path=/a b" it
    // gives "/a", and the assignment below takes "/a b". This is also why folder lines return
    // before Rest.
    if (!f.Next("path", &v, &n)) return false;
    e.Kind = HistoryEvent::TKind::Folder;
    e.Folder.assign(v, end);  // the rest of the line, spaces and all
    *event = e;
    return true;
  }
  if (kind == "merge") {
    const char* v;
    size_t n;
    e.Kind = HistoryEvent::TKind::Merge;
    // The fields are read in the order they are written. Only client may be missing; a client
    // value that does not parse makes the whole line unsound.
    if (!f.Next("set", &v, &n) ||
        !ParseHex64(std::string(v, n), &e.Set.IndexHash) ||
        !f.Sizes("files", &e.Set.Files) || !f.Sizes("start", &e.Sizes) ||
        !f.Hash("client", &e.HasClient, &e.Client))
      return false;
  } else if (kind == "merged") {
    e.Kind = HistoryEvent::TKind::Merged;
    if (!f.Sizes("end", &e.Sizes)) return false;
  } else if (kind == "deleted") {
    e.Kind = HistoryEvent::TKind::Deleted;
  } else if (kind == "recovered") {
    e.Kind = HistoryEvent::TKind::Recovered;
  } else if (kind == "undo") {
    e.Kind = HistoryEvent::TKind::Undo;
    if (!f.Sizes("from", &e.From) || !f.Sizes("to", &e.Sizes) ||
        !f.Hash("client", &e.HasClient, &e.Client))
      return false;
  } else if (kind == "undone") {
    e.Kind = HistoryEvent::TKind::Undone;
  } else if (kind == "forgotten") {
    e.Kind = HistoryEvent::TKind::Forgotten;
  } else {
    e.Kind = HistoryEvent::TKind::Unknown;  // a later version's: its check
    *event = e;                             // holds, so the line is sound
    return true;
  }
  // Kinds without fields of their own come straight here, so extra words after them must have the
  // key=value form too.
  if (!f.Rest()) return false;
  *event = e;
  return true;
}
