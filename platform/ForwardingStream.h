// A stream that passes every call to an inner stream, for layers that
// watch or interrupt some of the calls: they derive from it and override
// only those. The position lives in this stream, as in every stream; the
// inner one is put there before each read or write.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/Stream.h"

class ForwardingStream : public TStream {
 public:
  explicit ForwardingStream(std::unique_ptr<TStream> inner)
      : Inner_(std::move(inner)) {}

  int64_t Size() override { return Inner_->Size(); }

 protected:
  // The inner stream's reason for a short read or write is this one's.
  size_t Read(void* buffer, size_t count) override {
    return ReadThrough(*Inner_, buffer, count);
  }
  size_t Write(const void* buffer, size_t count) override {
    return WriteThrough(*Inner_, buffer, count);
  }

 public:
  void Flush() override { Inner_->Flush(); }
  void StartWriteBack(int64_t offset, int64_t length) override {
    Inner_->StartWriteBack(offset, length);
  }
  void Truncate(int64_t size) override { Inner_->Truncate(size); }
  std::unique_ptr<TFileMapping> Map() override { return Inner_->Map(); }
  // CanWriteBehind is not passed on: a layer is not known to take calls
  // from two threads until it says so.
  std::string Path() const override { return Inner_->Path(); }
  std::string Identity() override { return Inner_->Identity(); }

 protected:
  std::unique_ptr<TStream> Inner_;
};
