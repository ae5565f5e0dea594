#pragma once
// CML: the tag-length-value encoding of the settings image and the conversion
// tables. One element is a tag byte, a length of one byte (< 128) or two bytes
// (bit 7 of the first set, up to 32767), then the value bytes.
// Result codes: 0 success, 2 value longer than 32767 bytes, 6 unexpected failure.
#include <cstdint>
#include <string>

#include "common/CommonUtils.h"

constexpr uint8_t cmlOk = 0;
constexpr uint8_t cmlTooLong = 2;       // encoder: value too long; decoder: incomplete element
constexpr uint8_t cmlEncodeFailed = 6;
constexpr uint8_t cmlDecodeFailed = 10;
constexpr int cmlMaxLength = 32767;

// A calendar time as the device's clock takes it.
struct TCmlTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

uint8_t GetTagSize(int64_t len, TByteArray& sizeBytes);
uint8_t GetDataTag(int tag, const TByteArray& value, TByteArray& element);
uint8_t GetNumericTag(int tag, int size, TByteArray& element, uint64_t number);
uint8_t GetUIntTag(int tag, uint32_t number, TByteArray& element);
uint8_t GetWordTag(int tag, uint32_t number, TByteArray& element);
uint8_t GetStringTag(int tag, const std::string& s, int len, TByteArray& element);
void StringToBytes(const std::string& s, int len, TByteArray& bytes);
// Result := A followed by B (Result may be A or B).
void ConcatBytes(const TByteArray& a, const TByteArray& b, TByteArray& result);

// Milliseconds from 1970-01-01 00:00:00.000 to Time on the same clock: the
// seconds form (ms div 1000), or with milliseconds (low 32 bits seconds, high
// 32 bits ms mod 1000). Times before 1970 give 0.
uint64_t Time2CmlUInt64(const TCmlTime& time, bool withMilliseconds);
// Splits a date-time given as days since 1899-12-30 (the fraction is the time
// of day) into its fields; a value <= 0 gives all fields 0.
void DateTimeToCmlTime(double dateTime, TCmlTime& time);
