// A top-level window built from a layout resource: dialog frame with a close
// box only, fixed client size, button-face colour. It owns its controls,
// paints and clicks the windowless ones, and scales everything to the
// window's DPI.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Layout.h"

class TForm {
 public:
  // layoutName: the RCDATA resource that holds the form's layout.
  explicit TForm(std::wstring layoutName);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Reads the layout, creates the controls, binds them to the members and
  // handlers the derived class registered, and creates the hidden window.
  void Create();
  // Builds from layout text instead of the resource (for tests and tools).
  void CreateFromText(const std::string& layout);

  HWND Handle() const { return Handle_; }
  // The first call raises OnShow before the window is centred and shown.
  void Show();
  void Hide();

  // The handler that the layout's key (OnClick, OnShow) names, registered
  // with BindHandler; errors that escape it go to the application's error
  // display. Empty when the key is absent.
  TNotifyEvent Event(const LayoutNode& node, const std::string& key) const;

  TNotifyEvent OnShow;

 protected:
  // Registers a member that the layout component of this name fills in.
  template <typename T>
  void Bind(const std::string& name, T*& member) {
    Binders_[name] = [&member](const LayoutNode& node) -> TControl* {
      if (node.Class != T::ClassName)
        throw ELayoutError(node.Line, node.Name + " is not a " + T::ClassName);
      member = new T;
      return member;
    };
  }
  // Registers a handler that layout events may name.
  void BindHandler(const std::string& name, std::function<void()> handler) {
    Handlers_[name] = std::move(handler);
  }

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void Build(const LayoutNode& root);
  void ApplyDpi(int dpi);
  void CenterOnScreen();
  void PaintControls(HDC dc, const RECT& dirty);
  TControl* WindowlessAt(POINT pt);
  DWORD Style() const;
  DWORD ExStyle() const;

  std::wstring LayoutName_;
  std::wstring Caption_;
  SIZE DesignClient_ = {};
  POINT DesignPos_ = {};
  HWND Handle_ = nullptr;
  int Dpi_ = 96;
  bool Shown_ = false;
  TControl* MouseControl_ = nullptr;  // control that has the mouse captured
  std::vector<std::unique_ptr<TControl>> Controls_;
  std::map<std::string, std::function<TControl*(const LayoutNode&)>> Binders_;
  std::map<std::string, std::function<void()>> Handlers_;
};
