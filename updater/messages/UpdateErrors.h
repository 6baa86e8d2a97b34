// Errors the tool raises itself (beyond the platform's open, read and write
// errors): each is a row of the message table and its values.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Exceptions.h"
#include "updater/messages/Messages.h"

// What a refused call was asked to do, for the state errors.
enum class TUpdateAction { None, Merge, Check };

// One value of an error's text as its raise site has it: text or a path, a
// number (a size, a moment), an action, the error behind it, a list of
// files; or nothing, an empty place. The row's kind says how it is told.
class TErrorValue {
 public:
  TErrorValue() = default;
  TErrorValue(std::string text) : Value_(std::move(text)) {}
  TErrorValue(const char* text) : Value_(std::string(text)) {}
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  TErrorValue(T number) : Value_(int64_t(number)) {}
  TErrorValue(TUpdateAction action) : Value_(action) {}
  TErrorValue(std::exception_ptr reason) : Value_(std::move(reason)) {}
  TErrorValue(std::vector<std::string> paths) : Value_(std::move(paths)) {}

  // Each is empty (0, None, null) when the value is not of its sort.
  std::string Text() const { return Get<std::string>(); }
  int64_t Number() const { return Get<int64_t>(); }
  TUpdateAction Action() const { return Get<TUpdateAction>(); }
  std::exception_ptr Reason() const { return Get<std::exception_ptr>(); }
  std::vector<std::string> Paths() const {
    return Get<std::vector<std::string>>();
  }
  bool IsNumber() const { return Holds<int64_t>(); }
  bool IsAction() const { return Holds<TUpdateAction>(); }
  bool IsReason() const { return Holds<std::exception_ptr>(); }
  bool IsPathList() const { return Holds<std::vector<std::string>>(); }

 private:
  template <typename T>
  bool Holds() const {
    return std::holds_alternative<T>(Value_);
  }
  template <typename T>
  T Get() const {
    const T* v = std::get_if<T>(&Value_);
    return v ? *v : T();
  }
  std::variant<std::monostate, std::string, int64_t, TUpdateAction,
               std::exception_ptr, std::vector<std::string>>
      Value_;
};

// An error of the tool's own: a row of the message table (Messages.def)
// and the values of its text, made where it is raised. Its text is made
// only where it is told: the command line in the user's language, the
// window in its own words (see Explain.h). Its Message is the row's name.
class EUpdateError : public Exception {
 public:
  // The message alone (tests, tools).
  explicit EUpdateError(const std::string& message);
  EUpdateError(TMsg id, std::vector<TErrorValue> values);

  // The error behind this one: the value its row names the reason; null
  // when none.
  std::exception_ptr Cause() const;

  TMsg Id;
  std::vector<TErrorValue> Values;
};

// The pass was told to stop (Ctrl+C, a termination request) and has rolled
// the client archives back.
class EInterrupted : public EUpdateError {
 public:
  EInterrupted() : EUpdateError(TMsg::Interrupted, {}) {}
};

// An undo was told to stop: before its first cut, having changed nothing,
// or between two cuts, leaving the rest to the next --undo or merge.
class EUndoInterrupted : public EUpdateError {
 public:
  explicit EUndoInterrupted(bool midway)
      : EUpdateError(TMsg::Interrupted, {}), Midway(midway) {}
  bool Midway;  // an archive was cut already
};

// Where in the update set a pass was: the animation record, its action,
// the action's frame and the graphic that the frame names; -1 where not
// reached.
struct UpdateRecordPlace {
  int64_t Animation = -1, Action = -1, Frame = -1, Graphic = -1;
};

// A record of the update set names bytes that its file does not hold (or a
// graphic of negative length). A read error still, with the platform's
// message; Detail names the file, the bytes wanted and the file's size.
// Record names the file whose record is at fault: the one that points past
// the end of Detail's file (Ginfo.bin for graphic bytes past the end of
// G.bin, A.bin for a graphic number past Ginfo.bin, Ainfo.bin for an
// animation whose first action lies past A.bin), or Detail's file itself.
class EUpdateSetError : public EReadError {
 public:
  EUpdateSetError(const EReadError& error, const UpdateRecordPlace& place,
                  std::string record)
      : EReadError(error), Place(place), Record(std::move(record)) {}
  UpdateRecordPlace Place;
  std::string Record;
};
