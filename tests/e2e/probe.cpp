// Reports the top-level windows on the Wine desktop as JSON, the way a
// person would see them: title, class, owner, styles, rectangles on the
// screen, and the child windows with their texts. The end-to-end tests read
// this to find the program's windows and where to click.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Json(const std::wstring& s) {
  std::string out = "\"";
  char buf[8];
  for (wchar_t c : s) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else {
      snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
      out += buf;
    }
  }
  return out + "\"";
}

// Sends WM_GETTEXT itself because GetWindowTextW does not fetch the text of a control in another
// process. The time limit keeps a hung program from hanging the probe; n then stays 0 and the text
// is empty.
std::wstring Text(HWND w) {
  wchar_t buf[1024] = {};
  DWORD_PTR n = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf),
                      SMTO_ABORTIFHUNG, 2000, &n);
  // n is whatever the window's procedure answered, so it is capped to what the buffer can hold.
  return std::wstring(buf, n < 1024 ? n : 1023);
}

std::wstring ClassOf(HWND w) {
  wchar_t buf[256] = {};
  GetClassNameW(w, buf, 256);
  return buf;
}

std::string Rect(const RECT& r) {
  char buf[96];
  snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right,
           r.bottom);
  return buf;
}

// Returns the members without braces, so that Child and TopLevel can add their own before closing
// the object.
std::string Common(HWND w) {
  RECT wr;
  GetWindowRect(w, &wr);
  RECT cr;
  GetClientRect(w, &cr);
  // The client rectangle starts at 0,0 of its own window; mapping it as two points puts it in
  // screen coordinates, like wr.
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&cr), 2);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char buf[256];
  snprintf(
      buf, sizeof buf,
      "\"hwnd\":%lld,\"pid\":%lu,\"style\":%lu,\"exstyle\":%lu,"
      "\"visible\":%d,\"enabled\":%d,\"id\":%lld,",
      (long long)(INT_PTR)w, pid, (unsigned long)GetWindowLongW(w, GWL_STYLE),
      (unsigned long)GetWindowLongW(w, GWL_EXSTYLE), IsWindowVisible(w) ? 1 : 0,
      IsWindowEnabled(w) ? 1 : 0, (long long)GetWindowLongPtrW(w, GWLP_ID));
  return std::string(buf) + "\"class\":" + Json(ClassOf(w)) +
         ",\"text\":" + Json(Text(w)) + ",\"rect\":" + Rect(wr) +
         ",\"client\":" + Rect(cr);
}

// EnumChildWindows also visits children of children, so the list is flat.
BOOL CALLBACK Child(HWND w, LPARAM lp) {
  auto* out = reinterpret_cast<std::string*>(lp);
  // No comma follows the opening bracket, which the caller must have put there.
  if (!out->empty() && out->back() != '[') *out += ",";
  *out += "{" + Common(w);
  if (ClassOf(w) == L"msctls_progress32") {
    DWORD_PTR pos = 0;
    SendMessageTimeoutW(w, 0x0408 /* PBM_GETPOS */, 0, 0, SMTO_ABORTIFHUNG,
                        2000, &pos);
    *out += ",\"pos\":" + std::to_string(pos);
  }
  *out += "}";
  return TRUE;
}

// A hidden window that has a title is still reported, with "visible" 0.
BOOL CALLBACK TopLevel(HWND w, LPARAM lp) {
  auto* out = reinterpret_cast<std::string*>(lp);
  // Wine's own helper windows have no title and stay hidden.
  if (!IsWindowVisible(w) && GetWindowTextLengthW(w) == 0) return TRUE;
  if (!out->empty() && out->back() != '[') *out += ",";
  std::string children = "[";
  EnumChildWindows(w, Child, reinterpret_cast<LPARAM>(&children));
  children += "]";
  *out += "{" + Common(w) + ",\"owner\":" +
          std::to_string((long long)(INT_PTR)GetWindow(w, GW_OWNER)) +
          ",\"children\":" + children + "}";
  return TRUE;
}

}  // namespace

int main() {
  std::string windows = "[";
  EnumWindows(TopLevel, reinterpret_cast<LPARAM>(&windows));
  windows += "]";
  printf("{\"screen\":[%d,%d],\"windows\":%s}\n", GetSystemMetrics(SM_CXSCREEN),
         GetSystemMetrics(SM_CYSCREEN), windows.c_str());
  return 0;
}
