/*
 * Reads CML elements: a tag byte, a length of one byte (two when the first has its high bit set),
 * then that many value bytes; the array form wraps the span form and erases the consumed bytes.
 */
#include "config/CMLDecode.h"

uint8_t GetTag(TByteSpan& stream, uint8_t& tag, int& len, TByteSpan& value) {
  return GuardedCall("CMLDecode.GetTag", cmlDecodeFailed, [&]() -> uint8_t {
    const size_t n = stream.size();
    if (n == 0) return cmlTooLong;
    tag = stream[0];
    if (n == 1) return cmlTooLong;
    const uint8_t b = stream[1];
    size_t header = 2;
    size_t length = b;
    if (b & 0x80) {
      if (n < 3) return cmlTooLong;
      // Long form: 0x85 0x02 gives 5 + 2 * 128 = 261 value bytes after a 3-byte header.
      length = (b & 0x7Fu) + stream[2] * 128u;
      header = 3;
    }
    if (n < header + length) return cmlTooLong;
    len = static_cast<int>(length);
    value = stream.subspan(header, length);
    stream = stream.subspan(header + length);
    return cmlOk;
  });
}

uint8_t GetTag(TByteArray& stream, uint8_t& tag, int& len, TByteArray& value) {
  return GuardedCall("CMLDecode.GetTag", cmlDecodeFailed, [&]() -> uint8_t {
    TByteSpan rest(stream);
    TByteSpan found;
    const uint8_t code = GetTag(rest, tag, len, found);
    if (code != cmlOk) return code;
    value.assign(found.begin(), found.end());
    stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() - rest.size()));
    return cmlOk;
  });
}

int GetTagLength(const TByteArray& stream, int& headerLen) {
  headerLen = 2;
  if (stream.size() < 2) return 0;
  if (!(stream[1] & 0x80)) return stream[1];
  headerLen = 3;
  // With the third byte missing only the low seven bits are known, so the returned length is
  // partial.
  if (stream.size() < 3) return stream[1] & 0x7F;
  return (stream[1] & 0x7F) + stream[2] * 128;
}

uint64_t GetUIntValue(TByteSpan value) {
  uint64_t number = 0;
  // Bytes 34 12 give 0x1234.
  for (size_t i = 0; i < value.size() && i < 8; ++i) number |= static_cast<uint64_t>(value[i]) << (8 * i);
  return number;
}

void GetStringValue(TByteSpan value, std::string& s) { s.assign(value.begin(), value.end()); }
