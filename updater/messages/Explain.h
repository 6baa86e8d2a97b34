// An error as the command-line tool tells it: the platform's message as it
// is, then what happened where (the file, the record, the bytes, the
// system's reason), in the user's language. The engine's own errors are
// told from their row and values.
#pragma once

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "updater/messages/Messages.h"

class EUpdateError;

std::string ExplainError(const std::exception& error, TLanguage language);
// The same for an error kept for later.
std::string ExplainError(const std::exception_ptr& error, TLanguage language);
// Who tells an error: the command line, all of it in one language, or the
// window, in its own words (the moment in the user's time, the error behind
// by its own message).
enum class TVoice { CommandLine, Window };
// An engine error's text: its row's, each value told as the row's kinds
// say.
std::string TellUpdateError(const EUpdateError& error, TLanguage language,
                            TVoice voice);
// An error as the window tells it, in Chinese: the engine's own from its
// row, in the window's words; any other by its own message, as the window
// has always shown it.
std::string WindowText(const std::exception& error);
// "./G.bin: access denied": a file and the system's reason, if known.
std::string PathAndReason(const ErrorDetail& detail, TLanguage language);
