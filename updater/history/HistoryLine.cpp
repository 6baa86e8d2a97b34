#include "updater/history/HistoryLine.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "updater/history/Checksum.h"
#include "updater/text/Hex.h"
#include "updater/text/Times.h"

namespace {

using HistoryKind = HistoryEvent::TKind;

// The name of each kind of line, once for writing and reading.
struct KindName {
  HistoryKind Kind;
  const char* Name;
};
constexpr KindName kKindNames[] = {
    {HistoryKind::Folder, "folder"},
    {HistoryKind::Merge, "merge"},
    {HistoryKind::Merged, "merged"},
    {HistoryKind::Deleted, "deleted"},
    {HistoryKind::Recovered, "recovered"},
    {HistoryKind::Undo, "undo"},
    {HistoryKind::Undone, "undone"},
    {HistoryKind::Forgotten, "forgotten"},
    {HistoryKind::Remove, "remove"},
    {HistoryKind::Removed, "removed"},
};

const char* Name(HistoryKind kind) {
  for (const KindName& k : kKindNames)
    if (k.Kind == kind) return k.Name;
  return "unknown";
}

HistoryKind KindNamed(std::string_view name) {
  for (const KindName& k : kKindNames)
    if (name == k.Name) return k.Kind;
  // A word outside the table is no error here: ParseHistoryLine keeps such a line as Unknown once
  // its check holds.
  return HistoryKind::Unknown;
}

void AppendHex64(std::string& out, const char* key, uint64_t value) {
  out += ' ';
  out.append(key);
  out += '=';
  // Padded to sixteen digits, the same width Hashes steps over in a list.
  AppendHex(out, value, 16);
}

void AppendSizes(std::string& out, const char* key, const FourSizes& s) {
  out += ' ';
  out.append(key);
  out += '=';
  for (size_t k = 0; k < kArchiveCount; ++k) {
    char digits[24];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, s.Values[k]);
    (void)ec;  // 24 characters hold any 64-bit value
    if (k > 0) out += ',';
    out.append(digits, end);
  }
}

void AppendClient(std::string& out, const HistoryEvent& e) {
  if (e.HasClient) AppendHex64(out, "client", e.Client);
  if (e.HasContent) AppendHex64(out, "content", e.Content);
}

void AppendHashes(std::string& out, const char* key,
                  const PerArchive<uint64_t>& hashes) {
  out += ' ';
  out.append(key);
  out += '=';
  for (size_t k = 0; k < kArchiveCount; ++k) {
    if (k > 0) out += ',';
    AppendHex(out, hashes.Values[k], 16);
  }
}

void AppendContent(std::string& out, const SetIdentity& set) {
  if (set.HasContent)
    AppendHashes(out, set.Sum == TSum::Xxh3 ? "xxh3" : "sums", set.Content);
}

void AppendBoot(std::string& out, const HistoryEvent& e) {
  if (e.HasBoot) AppendHex64(out, "boot", e.Boot);
}

// A cursor over the fields of a line: "key=value" words after one space
// each.
struct Fields {
  // P moves forward as fields are taken; End is where the checksum part begins, so no field can
  // run into it.
  const char* P;
  const char* End;

  // The value of the next field, which must be key.
  bool Next(const char* key, const char** value, size_t* length) {
    const size_t k = std::strlen(key);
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
  // Whether an optional field comes next (said in *present), its value
  // then taken as Next takes it; an absent one takes nothing.
  bool Optional(const char* key, bool* present, const char** v, size_t* n) {
    *present = Next(key, v, n);
    return *present;
  }
  // An optional field: true when absent, or present and sound.
  bool Hash(const char* key, bool* present, uint64_t* value) {
    const char* v;
    size_t n;
    if (!Optional(key, present, &v, &n)) return true;
    return ParseHex64(v, n, value);
  }
  // Passes over fields a later version added: " key=value" words.
  bool Rest() {
    while (P != End) {
      if (*P != ' ' || P + 1 == End || P[1] == ' ' || P[1] == '=') return false;
      ++P;
      bool key = false;
      while (P != End && *P != ' ') key |= *P++ == '=';
      if (!key) return false;
    }
    return true;
  }
  // An optional field of four hashes: true when absent, or present and
  // sound.
  bool Hashes(const char* key, bool* present, PerArchive<uint64_t>* h) {
    const char* v;
    size_t n;
    if (!Optional(key, present, &v, &n)) return true;
    // Sixteen digits each, one for every archive, after a comma but the
    // first.
    size_t count = 0;
    for (const char* e = v + n;; v += 17) {
      uint64_t hash;
      if (size_t(e - v) < 16 || !ParseHex64(v, 16, &hash)) return false;
      if (count < kArchiveCount) h->Values[count] = hash;
      ++count;
      if (v + 16 == e) break;
      if (v[16] != ',') return false;
    }
    return CountIs(count);
  }
  // An optional list of sizes: true when absent, or present and sound.
  bool OptionalSizes(const char* key, bool* present, FourSizes* s) {
    const char* at = P;
    const char* v;
    size_t n;
    if (!Optional(key, present, &v, &n)) return true;
    P = at;  // read again, as a list
    return Sizes(key, s);
  }
  // An optional number (decimal digits): true when absent, or present and
  // sound.
  bool Number(const char* key, int64_t* value) {
    const char* v;
    size_t n;
    bool present;
    if (!Optional(key, &present, &v, &n)) return true;
    if (n == 0 || *v < '0' || *v > '9') return false;
    const auto [stop, ec] = std::from_chars(v, v + n, *value);
    return ec == std::errc() && stop == v + n;
  }
  bool Sizes(const char* key, FourSizes* s) {
    const char* v;
    size_t n;
    if (!Next(key, &v, &n)) return false;
    size_t count = 0;
    for (const char* e = v + n;;) {
      // Digits only: no sign, and no value past the largest size.
      int64_t size;
      if (v == e || *v < '0' || *v > '9') return false;
      const auto [stop, ec] = std::from_chars(v, e, size);
      if (ec != std::errc()) return false;
      if (count < kArchiveCount) s->Values[count] = size;
      ++count;
      v = stop;
      if (v == e) break;
      if (*v++ != ',') return false;
    }
    return CountIs(count);
  }
  // A list holds one value per archive. One of another length is sound
  // but a later version's (more archives), not this version's to read.
  bool CountIs(size_t count) {
    if (count == kArchiveCount) return true;
    OtherCount = true;
    return false;
  }
  bool OtherCount = false;
};

// A sound line that this version does not read: its time and kind only.
bool LaterVersions(const HistoryEvent& e, HistoryEvent* event) {
  *event = HistoryEvent();
  event->Time = e.Time;
  event->Kind = HistoryKind::Unknown;
  return true;
}

// A removal's saved sets: their count, then the sizes and the content
// hashes of all their files, four a set, in one list each.
void AppendRemove(std::string& out, const HistoryEvent& e) {
  AppendSizes(out, "from", e.From);
  AppendSizes(out, "to", e.Sizes);
  AppendSizes(out, "at", e.At);
  AppendClient(out, e);
  AppendBoot(out, e);
  AppendHashes(out, "cut", e.Cut);
  out += " saved=" + std::to_string(e.Saved.size());
  out += " files=";
  for (size_t i = 0; i < e.Saved.size(); ++i)
    for (size_t k = 0; k < kArchiveCount; ++k) {
      if (i + k > 0) out += ',';
      out += std::to_string(e.Saved[i].Files.Values[k]);
    }
  out += " sums=";
  for (size_t i = 0; i < e.Saved.size(); ++i)
    for (size_t k = 0; k < kArchiveCount; ++k) {
      if (i + k > 0) out += ',';
      AppendHex(out, e.Saved[i].Content.Values[k], 16);
    }
  out += " in=" + e.Folder;
}

bool ParseSaved(Fields& f, std::vector<SetIdentity>* saved) {
  const char* v;
  size_t n;
  int64_t count = 0;
  if (!f.Next("saved", &v, &n) || n == 0 || n > 6) return false;
  const auto [stop, ec] = std::from_chars(v, v + n, count);
  if (ec != std::errc() || stop != v + n || count < 1) return false;
  saved->assign(size_t(count), SetIdentity());
  if (!f.Next("files", &v, &n)) return false;
  const char* e = v + n;
  for (int64_t i = 0; i < count * int64_t(kArchiveCount); ++i) {
    if (i > 0 && (v == e || *v++ != ',')) return false;
    int64_t size;
    if (v == e || *v < '0' || *v > '9') return false;
    const auto [next, err] = std::from_chars(v, e, size);
    if (err != std::errc()) return false;
    (*saved)[size_t(i / 4)].Files.Values[size_t(i % 4)] = size;
    v = next;
  }
  if (v != e) return false;
  if (!f.Next("sums", &v, &n)) return false;
  e = v + n;
  for (int64_t i = 0; i < count * int64_t(kArchiveCount); ++i) {
    if (i > 0 && (v == e || *v++ != ',')) return false;
    uint64_t hash;
    if (e - v < 16 || !ParseHex64(v, 16, &hash)) return false;
    SetIdentity& set = (*saved)[size_t(i / 4)];
    set.Content.Values[size_t(i % 4)] = hash;
    set.HasContent = true;
    v += 16;
  }
  return v == e;
}

// The saved sets' folder in the state folder: a name alone.
bool ParseFolderName(Fields& f, std::string* name) {
  const char* v;
  size_t n;
  if (!f.Next("in", &v, &n) || n == 0) return false;
  name->assign(v, n);
  for (char c : *name)
    if (c == '/' || c == '\\' || c == ':') return false;
  return *name != "." && *name != "..";
}

}  // namespace

void AppendHistoryLine(const HistoryEvent& e, std::string& out) {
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
      AppendHex64(out, "set", e.Set.IndexHash);
      AppendSizes(out, "files", e.Set.Files);
      AppendSizes(out, "start", e.Sizes);
      AppendClient(out, e);
      AppendContent(out, e.Set);
      AppendBoot(out, e);
      if (e.HasBuffers) AppendSizes(out, "buffers", e.Buffers);
      if (e.FirstRecord > 0) {
        char digits[24];
        const auto [end, ec] =
            std::to_chars(digits, digits + sizeof digits, e.FirstRecord);
        (void)ec;
        out.append(" first=");
        out.append(digits, end);
      }
      break;
    }
    case HistoryEvent::TKind::Merged:
      AppendSizes(out, "end", e.Sizes);
      if (e.HasContent) AppendHex64(out, "content", e.Content);
      AppendContent(out, e.Set);
      break;
    case HistoryEvent::TKind::Undo:
      AppendSizes(out, "from", e.From);
      AppendSizes(out, "to", e.Sizes);
      AppendClient(out, e);
      AppendBoot(out, e);
      if (e.HasCut) AppendHashes(out, "cut", e.Cut);
      break;
    case HistoryEvent::TKind::Remove:
      AppendRemove(out, e);
      break;
    case HistoryEvent::TKind::Deleted:
    case HistoryEvent::TKind::Recovered:
    case HistoryEvent::TKind::Undone:
    case HistoryEvent::TKind::Forgotten:
    case HistoryEvent::TKind::Removed:
    case HistoryEvent::TKind::Unknown:
      break;
  }
  const uint64_t check = Fnv1a64Of(out.data() + start, out.size() - start);
  out.append(" #");
  AppendHex(out, check, 16);
  out += '\n';
}

bool ParseHistoryLine(const char* line, size_t length, HistoryEvent* event) {
  if (length > 0 && line[length - 1] == '\r') --length;
  // The check: " #" and sixteen digits, after the text it checks.
  if (length < 20 + 1 + 1 + 18) return false;
  const size_t body = length - 18;
  if (line[body] != ' ' || line[body + 1] != '#') return false;
  uint64_t check;
  if (!ParseHex64(line + body + 2, 16, &check) ||
      check != Fnv1a64Of(line, body))
    return false;

  HistoryEvent e;
  if (!ParseUtc(line, 20, &e.Time) || line[20] != ' ') return false;
  const char* name = line + 21;
  const char* end = line + body;
  const char* stop = name;
  while (stop != end && *stop != ' ') ++stop;
  Fields f{stop, end};
  e.Kind = KindNamed(std::string_view(name, size_t(stop - name)));
  const char* v;
  size_t n;
  switch (e.Kind) {
    case HistoryKind::Folder:
      if (!f.Next("path", &v, &n)) return false;
      e.Folder.assign(v, end);  // the rest of the line, spaces and all
      *event = e;
      return true;
    case HistoryKind::Merge:
      if (!f.Next("set", &v, &n) || !ParseHex64(v, n, &e.Set.IndexHash) ||
          !f.Sizes("files", &e.Set.Files) || !f.Sizes("start", &e.Sizes) ||
          !f.Hash("client", &e.HasClient, &e.Client) ||
          !f.Hash("content", &e.HasContent, &e.Content) ||
          !f.Hashes("sums", &e.Set.HasContent, &e.Set.Content) ||
          !f.Hash("boot", &e.HasBoot, &e.Boot) ||
          !f.OptionalSizes("buffers", &e.HasBuffers, &e.Buffers) ||
          !f.Number("first", &e.FirstRecord))
        return f.OtherCount && LaterVersions(e, event);
      break;
    case HistoryKind::Merged:
      e.Set.Sum = TSum::Xxh3;
      if (!f.Sizes("end", &e.Sizes) ||
          !f.Hash("content", &e.HasContent, &e.Content) ||
          !f.Hashes("xxh3", &e.Set.HasContent, &e.Set.Content))
        return f.OtherCount && LaterVersions(e, event);
      break;
    case HistoryKind::Undo:
      if (!f.Sizes("from", &e.From) || !f.Sizes("to", &e.Sizes) ||
          !f.Hash("client", &e.HasClient, &e.Client) ||
          !f.Hash("content", &e.HasContent, &e.Content) ||
          !f.Hash("boot", &e.HasBoot, &e.Boot) ||
          !f.Hashes("cut", &e.HasCut, &e.Cut))
        return f.OtherCount && LaterVersions(e, event);
      break;
    case HistoryKind::Remove:
      if (!f.Sizes("from", &e.From) || !f.Sizes("to", &e.Sizes) ||
          !f.Sizes("at", &e.At) || !f.Hash("client", &e.HasClient, &e.Client) ||
          !f.Hash("content", &e.HasContent, &e.Content) ||
          !f.Hash("boot", &e.HasBoot, &e.Boot) ||
          !f.Hashes("cut", &e.HasCut, &e.Cut) || !e.HasCut ||
          !ParseSaved(f, &e.Saved) || !ParseFolderName(f, &e.Folder))
        return f.OtherCount && LaterVersions(e, event);
      break;
    case HistoryKind::Deleted:
    case HistoryKind::Recovered:
    case HistoryKind::Undone:
    case HistoryKind::Forgotten:
    case HistoryKind::Removed:
      break;
    case HistoryKind::Unknown:
      // A later version's: its check holds, so the line is sound.
      *event = e;
      return true;
  }
  if (!f.Rest()) return false;
  *event = e;
  return true;
}
