// The message rule of the default error display. Portable for testing.
#pragma once

#include <string>

// The message as the error display shows it: "." is appended when the last
// character sorts after "." (so "error" and "错误！" gain one, while "done.",
// "done!", "完成。" and "" stay as they are: the Chinese full stop counts
// as one).
std::wstring ErrorDisplayText(const std::wstring& message);
