#include "platform/ui/Application.h"

#include "platform/Exceptions.h"
#include "platform/Utf.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/ErrorText.h"

namespace {

const wchar_t kApplicationClass[] = L"GUApplication";

TApplication gApplication;

// Show commands that mean "start minimised" in the start-up information.
bool StartedMinimized() {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  if (!(si.dwFlags & STARTF_USESHOWWINDOW)) return false;
  switch (si.wShowWindow) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return true;
  }
  return false;
}

}  // namespace

TApplication* Application = &gApplication;

TApplication::~TApplication() {
  Forms_.clear();
  if (Handle_) DestroyWindow(Handle_);
}

HWND TApplication::Handle() {
  if (Handle_) return Handle_;
  EnableDpiAwareness();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kApplicationClass;
  RegisterClassExW(&wc);
  // Zero-sized but visible once Run starts: it is the taskbar entry, while
  // the forms it owns have none of their own.
  int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  Handle_ = CreateWindowExW(
      0, kApplicationClass, Title_.c_str(),
      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x,
      y, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  return Handle_;
}

void TApplication::SetTitle(const std::wstring& title) {
  Title_ = title;
  if (Handle_) SetWindowTextW(Handle_, Title_.c_str());
}

void TApplication::Run() {
  HWND app = Handle();
  if (StartedMinimized()) {
    // The first show, with its OnShow, waits for the first restore.
    ShowWindow(app, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(app, SW_SHOWNORMAL);
    if (MainForm_) MainForm_->Show();
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Terminated_ = true;
  Forms_.clear();
  MainForm_ = nullptr;
  DestroyWindow(Handle_);
  Handle_ = nullptr;
}

void TApplication::Terminate() {
  Terminated_ = true;
  PostQuitMessage(0);
}

namespace {

// The windows a modal box disabled, to enable again when it closes.
struct ModalDisabled {
  HWND Owner;
  std::vector<HWND> Windows;
};

// A named callback: window enumeration calls it with the system's (stdcall)
// convention, which a lambda cannot carry on 32-bit Windows.
BOOL CALLBACK DisableForModal(HWND w, LPARAM lp) {
  auto* d = reinterpret_cast<ModalDisabled*>(lp);
  if (w != d->Owner && IsWindowVisible(w) && IsWindowEnabled(w)) {
    EnableWindow(w, FALSE);
    d->Windows.push_back(w);
  }
  return TRUE;
}

}  // namespace

int TApplication::ShowMessageBox(const std::wstring& text,
                                 const std::wstring& caption, UINT flags) {
  HWND owner = Handle();
  HWND active = GetActiveWindow();
  // Disable the application's other windows, so that the box is modal to
  // all of them, not only to its owner.
  ModalDisabled disabled{owner, {}};
  EnumThreadWindows(GetCurrentThreadId(), DisableForModal,
                    reinterpret_cast<LPARAM>(&disabled));
  int result = ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
  for (HWND w : disabled.Windows) EnableWindow(w, TRUE);
  if (active && IsWindow(active)) SetActiveWindow(active);
  return result;
}

namespace {

// The labels of the choice box that is about to show, for the hook that
// puts them on its buttons as it is activated.
const std::wstring* ChoiceLabels = nullptr;
HHOOK ChoiceHook = nullptr;

LRESULT CALLBACK LabelChoiceButtons(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE && ChoiceLabels) {
    HWND box = reinterpret_cast<HWND>(wp);
    SetDlgItemTextW(box, IDYES, ChoiceLabels[0].c_str());
    SetDlgItemTextW(box, IDNO, ChoiceLabels[1].c_str());
    SetDlgItemTextW(box, IDCANCEL, ChoiceLabels[2].c_str());
    ChoiceLabels = nullptr;  // its own buttons only, once
  }
  return CallNextHookEx(ChoiceHook, code, wp, lp);
}

}  // namespace

int TApplication::ShowChoiceBox(const std::wstring& text,
                                const std::wstring& caption, UINT flags,
                                const std::wstring (&labels)[3]) {
  ChoiceLabels = labels;
  ChoiceHook = SetWindowsHookExW(WH_CBT, LabelChoiceButtons, nullptr,
                                 GetCurrentThreadId());
  const int result = ShowMessageBox(text, caption, flags);
  if (ChoiceHook) UnhookWindowsHookEx(ChoiceHook);
  ChoiceHook = nullptr;
  ChoiceLabels = nullptr;
  return result;
}

void TApplication::ShowException(const std::exception& error) {
  auto* own = dynamic_cast<const Exception*>(&error);
  std::wstring message = ErrorMessage
                             ? ErrorMessage(error)
                             : Utf8ToWide(own ? own->Message : error.what());
  std::wstring text = ErrorDisplayText(message);
  const std::wstring advice = ErrorAdvice ? ErrorAdvice(error) : L"";
  if (!advice.empty()) text += L"\n\n" + advice;
  ShowMessageBox(text, Title_, MB_OK | MB_ICONSTOP);
}

void TApplication::Guard(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

LRESULT CALLBACK TApplication::WndProc(HWND hwnd, UINT msg, WPARAM wp,
                                       LPARAM lp) {
  if (Application->Handle_ == hwnd)
    return Application->HandleMessage(msg, wp, lp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT TApplication::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND form = MainForm_ ? MainForm_->Handle() : nullptr;
  switch (msg) {
    case WM_SYSCOMMAND:
      // The taskbar entry minimises and restores the forms with it.
      switch (wp & 0xFFF0) {
        case SC_MINIMIZE:
          if (form) ShowWindow(form, SW_HIDE);
          DefWindowProcW(Handle_, msg, wp, lp);
          return 0;
        case SC_RESTORE:
          DefWindowProcW(Handle_, msg, wp, lp);
          if (MainForm_) MainForm_->Show();
          return 0;
      }
      break;
    case WM_SETFOCUS:
      // Focus belongs to the visible main form, never to this window.
      if (form && IsWindowVisible(form) && IsWindowEnabled(form)) {
        SetFocus(form);
        return 0;
      }
      break;
    case WM_CLOSE:
      // "Close window" on the taskbar entry closes the main form.
      if (form) PostMessageW(form, WM_CLOSE, 0, 0);
      return 0;
  }
  return DefWindowProcW(Handle_, msg, wp, lp);
}
