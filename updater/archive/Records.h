// Fixed-size records of the four archive kinds. Every multi-byte field is
// little-endian; bytes the tool does not interpret are carried unchanged.
#pragma once

#include <cstdint>
#include <cstring>

// Little-endian field access on raw record bytes.
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}
inline int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }
inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// One animation in an animation index file.
namespace AnimeInfoRecord {
const int Size = 12;
const int DataAddressOffset = 4;  // u32: first action block in the data file
const int ActionCountOffset = 8;  // u16 (bytes 10-11 are not part of it)
inline uint32_t DataAddress(const uint8_t* r) {
  return GetU32(r + DataAddressOffset);
}
inline uint16_t ActionCount(const uint8_t* r) {
  return GetU16(r + ActionCountOffset);
}
}  // namespace AnimeInfoRecord

// Head of an action block; FrameCount FrameRecords follow it.
namespace ActionHeader {
const int Size = 20;
const int FrameCountOffset = 8;  // i32: zero or negative means none follow
inline int32_t FrameCount(const uint8_t* r) {
  return GetI32(r + FrameCountOffset);
}
}  // namespace ActionHeader

// One frame of an action.
namespace FrameRecord {
const int Size = 10;
const int GraphicNumberOffset = 0;  // u32: record position in graphic index
inline uint32_t GraphicNumber(const uint8_t* r) {
  return GetU32(r + GraphicNumberOffset);
}
}  // namespace FrameRecord

// One graphic in a graphic index file.
namespace GraphicInfoRecord {
const int Size = 40;
const int GraphicNumberOffset = 0;  // u32: the record's own position
const int DataAddressOffset = 4;    // u32: first byte in the graphic data file
const int DataLengthOffset = 8;     // i32: number of bytes
inline uint32_t GraphicNumber(const uint8_t* r) {
  return GetU32(r + GraphicNumberOffset);
}
inline uint32_t DataAddress(const uint8_t* r) {
  return GetU32(r + DataAddressOffset);
}
inline int32_t DataLength(const uint8_t* r) {
  return GetI32(r + DataLengthOffset);
}
}  // namespace GraphicInfoRecord

// Byte length of an action block with this FrameCount.
inline int64_t ActionBlockSize(int32_t frameCount) {
  return ActionHeader::Size +
         (frameCount > 0 ? int64_t(frameCount) * FrameRecord::Size : 0);
}
