/*
 * Builds a form from layout text and then serves its window. The names in the layout are resolved
 * through binders and handlers, so these must be registered before Create. Build makes the
 * controls first, then the form's window, then the controls' own windows, and lets ApplyDpi size
 * them all; a DPI change runs ApplyDpi again. WndProc finds the form through the window's user
 * data, and HandleMessage paints the windowless controls and passes them the mouse, with
 * MouseControl_ remembering the pressed one.
 */
#include "platform/ui/Form.h"

#include "platform/Exceptions.h"
#include "platform/Utf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dpi.h"

namespace {

const wchar_t kFormClass[] = L"GUForm";

std::string LoadLayoutResource(const std::wstring& name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const char* bytes =
      data ? static_cast<const char*>(LockResource(data)) : nullptr;
  if (!bytes) throw Exception("Resource " + WideToUtf8(name) + " not found");
  // Resource data has no terminating null, so the length must come from SizeofResource.
  std::string text(bytes, SizeofResource(module, res));
  // Drops a UTF-8 byte order mark before the text is parsed.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace

TForm::TForm(std::wstring layoutName) : LayoutName_(std::move(layoutName)) {}

TForm::~TForm() {
  if (Handle_) {
    // DestroyWindow sends messages while it runs. With the pointer cleared, WndProc leaves them to
    // the default procedure instead of a form that is being destroyed.
    SetWindowLongPtrW(Handle_, GWLP_USERDATA, 0);
    DestroyWindow(Handle_);
  }
}

DWORD TForm::Style() const {
  return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS |
         WS_CLIPCHILDREN | DS_MODALFRAME;
}

// The dialog-frame extended style also keeps the icon out of the caption.
DWORD TForm::ExStyle() const { return WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE; }

void TForm::Create() { CreateFromText(LoadLayoutResource(LayoutName_)); }

void TForm::CreateFromText(const std::string& layout) {
  Build(ParseLayout(layout));
}

// Looks the name up while the layout is being read, so an unknown handler fails in Build and not
// at the first click. The returned callback holds its own copy of the handler; binding the name
// again later does not change it.
TNotifyEvent TForm::Event(const LayoutNode& node,
                          const std::string& key) const {
  if (!node.Has(key)) return nullptr;
  const std::string& name = node.Text(key);
  auto it = Handlers_.find(name);
  if (it == Handlers_.end())
    throw ELayoutError(node.Line, "no handler " + name);
  std::function<void()> handler = it->second;
  return [handler] { Application->Guard(handler); };
}

void TForm::Build(const LayoutNode& root) {
  Caption_ = Utf8ToWide(root.Text("Caption"));
  DesignClient_ = SIZE{root.Int("ClientSize", 0), root.Int("ClientSize", 1)};
  // Holds only until the first Show, which centres the window.
  if (root.Has("Position"))
    DesignPos_ = POINT{root.Int("Position", 0), root.Int("Position", 1)};
  TFont font = TFont::FromLayout(root, TFont());
  OnShow = Event(root, "OnShow");

  for (const LayoutNode& child : root.Children) {
    auto binder = Binders_.find(child.Name);
    if (binder == Binders_.end())
      throw ELayoutError(child.Line, "no member " + child.Name);
    // The binder creates the control and points the derived class's member at it. Ownership goes
    // to Controls_, so the member must not be deleted.
    std::unique_ptr<TControl> control(binder->second(child));
    control->Name = child.Name;
    control->Owner = this;
    control->Load(child, font);
    Controls_.push_back(std::move(control));
  }

  RegisterOwnClass(kFormClass, WndProc);
  // Owned by the application's window, so the form has no taskbar entry.
  Handle_ =
      CreateWindowExW(ExStyle(), kFormClass, Caption_.c_str(), Style(),
                      DesignPos_.x, DesignPos_.y, 0, 0, Application->Handle(),
                      nullptr, GetModuleHandleW(nullptr), this);
  // Control windows need their parent, so they can only be created now.
  for (auto& control : Controls_) control->CreateHandle(Handle_);
  // Until this call the window is 0 by 0 and the controls are unplaced: the DPI can be asked for
  // only once the window exists.
  ApplyDpi(WindowDpi(Handle_));
}

void TForm::ApplyDpi(int dpi) {
  Dpi_ = dpi;
  for (auto& control : Controls_) control->Place(dpi);
  // The design size is that of the client area. The frame is added around it, which moves left and
  // top below zero, hence the subtractions when the outer size is set. A client width of 400 is
  // 600 at 144 DPI before the frame.
  RECT r = {0, 0, Scale(DesignClient_.cx, dpi), Scale(DesignClient_.cy, dpi)};
  AdjustWindowRectDpi(&r, Style(), ExStyle(), dpi);
  SetWindowPos(Handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(Handle_, nullptr, TRUE);
}

// Works from the outer size, so it must follow ApplyDpi. On a primary screen 1920 wide, a window
// of 400 starts at 760.
void TForm::CenterOnScreen() {
  RECT r;
  GetWindowRect(Handle_, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  SetWindowPos(Handle_, nullptr, x, y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  if (!Shown_) {
    // Set before the handler runs, so that a Show from within OnShow does not raise it again.
    Shown_ = true;
    if (OnShow) OnShow();
    // A handler that asked to quit leaves the window unshown.
    if (Application->Terminated()) return;
    // Done on the first show only; later calls leave the window where the user moved it.
    CenterOnScreen();
  }
  ShowWindow(Handle_, SW_SHOW);
  SetForegroundWindow(Handle_);
  UpdateWindow(Handle_);
}

void TForm::Hide() { ShowWindow(Handle_, SW_HIDE); }

void TForm::PaintControls(HDC dc, const RECT& dirty) {
  for (auto& control : Controls_) {
    RECT overlap;
    if (control->Windowless() &&
        IntersectRect(&overlap, &control->Bounds, &dirty))
      control->Paint(dc);
  }
}

// Where controls overlap, the first in layout order gets the click. The right and bottom edges lie
// outside a control.
TControl* TForm::WindowlessAt(POINT pt) {
  for (auto& control : Controls_)
    if (control->Windowless() && PtInRect(&control->Bounds, pt))
      return control.get();
  return nullptr;
}

LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The form arrives as the last argument of CreateWindowExW. Handle_ is stored here already,
  // because further messages reach HandleMessage before that call returns. Messages without a
  // stored form get default handling.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<TForm*>(cs->lpCreateParams);
    self->Handle_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->HandleMessage(msg, wp, lp);
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The casts to short keep the sign: while the mouse is captured it may be left of or above the
  // client area, and 0xFFFF must read as -1, not 65535.
  POINT pt = {short(LOWORD(lp)), short(HIWORD(lp))};
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle_, &ps);
      PaintControls(dc, ps.rcPaint);
      EndPaint(Handle_, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (TControl* control = WindowlessAt(pt)) {
        if (control->Enabled()) {
          MouseControl_ = control;
          // With the capture, the release reaches this window even when the button comes up
          // outside it.
          SetCapture(Handle_);
          control->MouseDown(pt);
        }
      }
      return 0;
    case WM_MOUSEMOVE:
      if (MouseControl_) MouseControl_->MouseMove(pt);
      return 0;
    case WM_LBUTTONUP:
      if (TControl* control = MouseControl_) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; otherwise the case
        // below would release the control too, and at (-1, -1).
        MouseControl_ = nullptr;
        ReleaseCapture();
        control->MouseUp(pt);
      }
      return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // One cancelled press can bring both messages; the cleared pointer makes the second do
      // nothing.
      if (TControl* control = MouseControl_) {
        MouseControl_ = nullptr;
        control->MouseUp(POINT{-1, -1});  // released elsewhere: no click
      }
      break;
    case WM_CLOSE:
      // Closing the main window ends the application; the window itself is
      // destroyed when the message loop has ended.
      if (Application->MainForm() == this)
        Application->Terminate();
      else
        Hide();
      return 0;
    case 0x02E0: {  // WM_DPICHANGED: rescale, then take the suggested place
      ApplyDpi(HIWORD(wp));
      // Only the position is taken from the suggested rectangle, since ApplyDpi has already set
      // the size from the design.
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(Handle_, nullptr, r->left, r->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
  }
  return DefWindowProcW(Handle_, msg, wp, lp);
}
