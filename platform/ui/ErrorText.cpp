#include "platform/ui/ErrorText.h"

std::wstring ErrorDisplayText(const std::wstring& message) {
  // Compared as UTF-16 code units; every letter, digit and CJK character
  // sorts after '.', most ASCII punctuation before it.
  if (!message.empty() && message.back() > L'.') return message + L'.';
  return message;
}
