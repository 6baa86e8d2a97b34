// The application object: a hidden top-level window that carries the
// application's title and taskbar entry and owns every form, the message
// loop, message boxes modal to the whole application, and the default
// display of errors that escape event handlers.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Form.h"

class TApplication {
 public:
  TApplication() = default;
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Nothing to prepare: no start-up hook is installed.
  void Initialize() {}

  // The text of the taskbar entry and the caption of the error display.
  void SetTitle(const std::wstring& title);

  // Creates a form from its layout; the first one becomes the main form.
  template <typename T, class... A>
  void CreateForm(T*& reference, A&&... arguments) {
    auto form = std::make_unique<T>(std::forward<A>(arguments)...);
    reference = form.get();
    Forms_.push_back(std::move(form));
    if (!MainForm_) MainForm_ = reference;
    reference->Create();
  }
  TForm* MainForm() const { return MainForm_; }

  // Shows the main form (raising its OnShow) and runs the message loop
  // until a quit request arrives; then destroys the windows.
  void Run();
  // Queues a quit request and returns at once.
  void Terminate();
  bool Terminated() const { return Terminated_; }

  // A message box owned by the application; every window of the
  // application is disabled while it is up.
  int ShowMessageBox(const std::wstring& text, const std::wstring& caption,
                     UINT flags);
  // The same box with three buttons (MB_YESNOCANCEL in flags) that bear the
  // labels given, for Yes, No and Cancel in that order; returns IDYES,
  // IDNO or IDCANCEL (Escape and the close box too: IDCANCEL).
  int ShowChoiceBox(const std::wstring& text, const std::wstring& caption,
                    UINT flags, const std::wstring (&labels)[3]);
  // Runs work; an error that escapes it is shown by ShowException and the
  // program goes on.
  void Guard(const std::function<void()>& work);
  // The default error display: caption the title, error icon, OK. Lines
  // that ErrorAdvice gives for the error stand under its message.
  void ShowException(const std::exception& error);
  // What to add under an error's message; empty: nothing.
  std::function<std::wstring(const std::exception&)> ErrorAdvice;
  // An error's message as the display shows it; unset: its own.
  std::function<std::wstring(const std::exception&)> ErrorMessage;

  // The application's own window, created on first use.
  HWND Handle();

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

  HWND Handle_ = nullptr;
  std::wstring Title_;
  TForm* MainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> Forms_;
  bool Terminated_ = false;
};

// The one application object of the program.
extern TApplication* Application;
