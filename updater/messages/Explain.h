// An error as the command-line tool tells it: the platform's message as it
// is, then what happened where (the file, the record, the bytes, the
// system's reason), in the user's language. The engine's own errors are
// told from their id and arguments.
#pragma once

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "updater/messages/Messages.h"

std::string ExplainError(const std::exception& error, TLanguage language);
// The same for an error kept for later.
std::string ExplainError(const std::exception_ptr& error, TLanguage language);
// "./G.bin: access denied": a file and the system's reason, if known.
std::string PathAndReason(const ErrorDetail& detail, TLanguage language);
