/*
 * Builds CML elements, the inverse of CMLDecode: a tag byte, the length from GetTagSize, then the
 * value; the numeric, word and string builders prepare value bytes and pass them to GetDataTag.
 * Every builder clears its output first and runs under GuardedCall, returning a CML code instead
 * of throwing. The time helpers turn a calendar time, or a day-count double, into the second and
 * millisecond counts the format stores.
 */
#include "config/CMLEncode.h"

#include <cmath>

uint8_t GetTagSize(int64_t len, TByteArray& sizeBytes) {
  return GuardedCall("CMLEncode.GetTagSize", cmlEncodeFailed, [&]() -> uint8_t {
    if (len < 0 || len > cmlMaxLength) return cmlTooLong;
    sizeBytes.clear();
    // 300 gives 0xAC 0x02: the low seven bits (44) with the high bit set, then 300 / 128 = 2; the
    // decoder rebuilds 44 + 2 * 128.
    if (len < 128) {
      sizeBytes.push_back(static_cast<uint8_t>(len));
    } else {
      sizeBytes.push_back(static_cast<uint8_t>((len & 0x7F) | 0x80));
      sizeBytes.push_back(static_cast<uint8_t>(len / 128));
    }
    return cmlOk;
  });
}

uint8_t GetDataTag(int tag, const TByteArray& value, TByteArray& element) {
  return GuardedCall("CMLEncode.GetDataTag", cmlEncodeFailed, [&]() -> uint8_t {
    element.clear();
    TByteArray size;
    const uint8_t code = GetTagSize(static_cast<int64_t>(value.size()), size);
    if (code != cmlOk) return code;
    element.reserve(1 + size.size() + value.size());
    element.push_back(static_cast<uint8_t>(tag & 0xFF));
    element.insert(element.end(), size.begin(), size.end());
    element.insert(element.end(), value.begin(), value.end());
    return cmlOk;
  });
}

uint8_t GetNumericTag(int tag, int size, TByteArray& element, uint64_t number) {
  return GuardedCall("CMLEncode.GetNumericTag", cmlEncodeFailed, [&]() -> uint8_t {
    element.clear();
    TByteArray value(size > 0 ? static_cast<size_t>(size) : 0, 0);
    // Least significant byte first and at most eight bytes filled; a larger Size leaves the
    // remaining bytes zero.
    for (size_t i = 0; i < value.size() && i < 8; ++i) value[i] = static_cast<uint8_t>(number >> (8 * i));
    return GetDataTag(tag, value, element);
  });
}

uint8_t GetUIntTag(int tag, uint32_t number, TByteArray& element) {
  return GuardedCall("CMLEncode.GetUIntTag", cmlEncodeFailed, [&]() -> uint8_t {
    element.clear();
    int size = 0;
    // The fewest bytes that hold the number: 0 has an empty value, 0x1234 becomes 34 12.
    if (number == 0) size = 0;
    else if (number <= 0xFF) size = 1;
    else if (number <= 0xFFFF) size = 2;
    else if (number <= 0xFFFFFF) size = 3;
    else size = 4;
    return GetNumericTag(tag, size, element, number);
  });
}

uint8_t GetWordTag(int tag, uint32_t number, TByteArray& element) {
  // Only the low 16 bits are encoded: 0x12345 goes out as 0x2345.
  return GetUIntTag(tag, number & 0xFFFF, element);
}

void StringToBytes(const std::string& s, int len, TByteArray& bytes) {
  const size_t n = len <= 0 ? 0 : std::min(s.size(), static_cast<size_t>(len));
  bytes.assign(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

uint8_t GetStringTag(int tag, const std::string& s, int len, TByteArray& element) {
  return GuardedCall("CMLEncode.GetStringTag", cmlEncodeFailed, [&]() -> uint8_t {
    element.clear();
    TByteArray value;
    StringToBytes(s, len, value);
    return GetDataTag(tag, value, element);
  });
}

void ConcatBytes(const TByteArray& a, const TByteArray& b, TByteArray& result) {
  // Building into a temporary lets Result be the same object as A or B.
  TByteArray joined;
  joined.reserve(a.size() + b.size());
  joined.insert(joined.end(), a.begin(), a.end());
  joined.insert(joined.end(), b.begin(), b.end());
  result = std::move(joined);
}

namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts 29 February at the year's end, so leap days do not disturb the
  // month formula.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant shifts the March-based day count so that 1970-01-01 is day 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

uint64_t Time2CmlUInt64(const TCmlTime& t, bool withMilliseconds) {
  return GuardedCall("CMLEncode.Time2CmlUInt64", uint64_t{0}, [&]() -> uint64_t {
    // A bad field throws EConvertError, which GuardedCall turns into a log line and the result 0.
    if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31) throw EConvertError("Invalid date");
    const int64_t days = DaysFromCivil(t.Year, static_cast<unsigned>(t.Month), static_cast<unsigned>(t.Day));
    const int64_t ms =
        (((days * 24 + t.Hour) * 60 + t.Minute) * 60 + t.Second) * 1000 + static_cast<int64_t>(t.Millisecond);
    if (ms < 0) return 0;
    const uint64_t seconds = static_cast<uint64_t>(ms / 1000);
    if (!withMilliseconds) return seconds;
    // 2000-01-01 00:00:00.250 gives 946684800 seconds; with milliseconds the result holds 250 in
    // the upper 32 bits and those seconds in the lower 32. Times before 1970 give 0.
    return (static_cast<uint64_t>(ms % 1000) << 32) | (seconds & 0xFFFFFFFFu);
  });
}

void DateTimeToCmlTime(double dateTime, TCmlTime& time) {
  time = TCmlTime{};
  // Zero, negative, infinite and values above 3e6 days leave the zeroed time; !(dateTime > 0) also
  // rejects NaN.
  if (!(dateTime > 0) || !std::isfinite(dateTime) || dateTime > 3e6) return;
  // Whole milliseconds since 1899-12-30 00:00, rounded as a clock would show them.
  const int64_t total = static_cast<int64_t>(std::llround(dateTime * 86400000.0));
  // 25569.5 gives day 0, that is 1970-01-01, with msOfDay 43200000, which becomes 12:00:00.000.
  const int64_t days = total / 86400000 - 25569;  // 25569 days from 1899-12-30 to 1970-01-01
  int64_t msOfDay = total % 86400000;
  CivilFromDays(days, time.Year, time.Month, time.Day);
  time.Hour = static_cast<int>(msOfDay / 3600000);
  msOfDay %= 3600000;
  time.Minute = static_cast<int>(msOfDay / 60000);
  msOfDay %= 60000;
  time.Second = static_cast<int>(msOfDay / 1000);
  time.Millisecond = static_cast<int>(msOfDay % 1000);
}
