// Base of the controls a form holds. Windowless controls (labels, speed
// buttons) are painted and clicked through their form; windowed ones
// (WinControl.h) own a child window. None takes the input focus.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Layout.h"

class TForm;

using TNotifyEvent = std::function<void()>;

class TControl {
 public:
  virtual ~TControl() = default;

  std::string Name;
  TForm* Owner = nullptr;

  // Reads the control's properties from its layout block (font, Enabled,
  // Bounds, and in derived controls their own, events included); the form
  // has already set Name and Owner.
  virtual void Load(const LayoutNode& node, const TFont& parentFont);
  // Creates the control's window, if it has one.
  virtual void CreateHandle(HWND /*parent*/) {}
  // Scales the design rectangle and the font to a DPI.
  virtual void Place(int dpi);
  // Draws a windowless control into the form's client area.
  virtual void Paint(HDC /*dc*/) {}
  virtual bool Windowless() const { return true; }

  // Mouse input that the form routes to a windowless control.
  virtual void MouseDown(POINT /*pt*/) {}
  virtual void MouseMove(POINT /*pt*/) {}
  virtual void MouseUp(POINT /*pt*/) {}

  bool Enabled() const { return Enabled_; }
  void SetEnabled(bool enabled);

  // Rectangle in design pixels and in device pixels of the form's client.
  RECT DesignBounds = {};
  RECT Bounds = {};

 protected:
  // Repaints the control at once, even while a handler keeps the message
  // loop from running.
  void Repaint();

  TFont Font_;
  TFontHandle FontHandle_;
  int Dpi_ = 96;  // of the last Place
  bool Enabled_ = true;
};

// Registers a window class of this program once, on the button-face
// background with the arrow cursor.
void RegisterOwnClass(const wchar_t* name, WNDPROC proc);

// Draws a caption in color, or, disabled, greyed in the system's way: once
// offset by a pixel in the highlight colour, then in place in the shadow
// colour.
void DrawCaption(HDC dc, const std::wstring& text, RECT r, UINT flags,
                 bool enabled, COLORREF color);
