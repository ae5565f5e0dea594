#pragma once
// Takes CML elements off the front of a byte stream. A stream that ends in the
// middle of an element is not an error: code 2 simply ends the walk.
#include <cstdint>
#include <span>
#include <string>

#include "common/CommonUtils.h"
#include "config/CMLEncode.h"

using TByteSpan = std::span<const uint8_t>;

// Takes the first element off Stream. 0: Tag, Len and Value are set and Stream
// is shortened; 2: no complete element at the front (Stream and Value
// unchanged, Tag set when there was a first byte); 10: unexpected failure.
uint8_t GetTag(TByteArray& stream, uint8_t& tag, int& len, TByteArray& value);
// The same on a view, without copying: Value points into Stream's bytes.
uint8_t GetTag(TByteSpan& stream, uint8_t& tag, int& len, TByteSpan& value);

// The length field of the element at the front; HeaderLen is 2 or 3.
int GetTagLength(const TByteArray& stream, int& headerLen);
// The value read as an unsigned number, least significant byte first; only the
// first eight bytes count; empty is 0.
uint64_t GetUIntValue(TByteSpan value);
inline uint64_t GetUIntValue(const TByteArray& value) { return GetUIntValue(TByteSpan(value)); }
void GetStringValue(TByteSpan value, std::string& s);
inline void GetStringValue(const TByteArray& value, std::string& s) { GetStringValue(TByteSpan(value), s); }
