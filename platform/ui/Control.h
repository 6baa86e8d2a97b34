// Base of the controls a form holds. Windowless controls (labels, speed
// buttons) are painted and clicked through their form; windowed ones own a
// child window. None takes the input focus.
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

  // Reads the control's own properties from its layout block; the form has
  // already taken Name and the font it inherits.
  virtual void Load(const LayoutNode& node, const TFont& parentFont);
  // Creates the control's window, if it has one.
  virtual void CreateHandle(HWND /*parent*/) {}
  // Recomputes the device rectangle (and font) for a DPI.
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
  bool Enabled_ = true;
};

// Reads "Bounds = left top width height" into a design rectangle.
RECT DesignRect(const LayoutNode& node);

// Registers a window class of this program once, on the button-face
// background with the arrow cursor.
void RegisterOwnClass(const wchar_t* name, WNDPROC proc);

// Draws a caption in color, or, disabled, greyed in the system's way: once
// offset by a pixel in the highlight colour, then in place in the shadow
// colour.
void DrawCaption(HDC dc, const std::wstring& text, RECT r, UINT flags,
                 bool enabled, COLORREF color);
