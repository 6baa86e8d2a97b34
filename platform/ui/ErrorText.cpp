#include "platform/ui/ErrorText.h"

std::wstring ErrorDisplayText(const std::wstring& message) {
  // Compared as UTF-16 code units; every letter, digit and CJK character
  // sorts after '.', most ASCII punctuation before it. The Chinese full
  // stop is a full stop already: a second one would only stand after it.
  if (!message.empty() && message.back() > L'.' && message.back() != L'\u3002')
    return message + L'.';
  return message;
}
