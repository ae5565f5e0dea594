/*
 * Checks the CML element format. Each element is a one-byte tag, a length of one or two bytes, and
 * the value, with numbers written in little-endian order. The encoder tests build elements, and
 * the decoder tests consume them from the front of a stream. The time tests convert date fields to
 * seconds or to milliseconds since 1970.
 */
#include <gtest/gtest.h>

#include "TestLog.h"
#include "config/CMLDecode.h"
#include "config/CMLEncode.h"

namespace {
TByteArray Bytes(std::initializer_list<int> v) {
  TByteArray out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}
}  // namespace

// Lengths up to 127 take one byte. Lengths up to 32767 take two: the low 7 bits plus 0x80, then
// the length shifted right by 7. For 200, that is 0x48 plus 0x80, giving 0xC8, then 1.
TEST(CmlEncode, LengthField) {
  struct {
    int64_t len;
    uint8_t code;
    TByteArray field;
  } cases[] = {
      {0, 0, Bytes({0x00})},           {127, 0, Bytes({0x7F})},          {128, 0, Bytes({0x80, 0x01})},
      {200, 0, Bytes({0xC8, 0x01})},   {32767, 0, Bytes({0xFF, 0xFF})},  {32768, 2, Bytes({0xEE})},
      {255, 0, Bytes({0xFF, 0x01})},   {256, 0, Bytes({0x80, 0x02})},
  };
  for (const auto& c : cases) {
    // GetTagSize returns 2 for 32768 and leaves this byte as it was.
    TByteArray out = Bytes({0xEE});  // untouched on failure
    EXPECT_EQ(GetTagSize(c.len, out), c.code) << c.len;
    EXPECT_EQ(out, c.field) << c.len;
  }
}

// Values use only as many bytes as they need: 0 gets an empty value, 255 one byte, 256 two.
TEST(CmlEncode, IntegersAreMinimal) {
  struct {
    int tag;
    uint32_t number;
    TByteArray element;
  } cases[] = {
      {1, 9999, Bytes({0x01, 0x02, 0x0F, 0x27})},
      {3, 0x12345678, Bytes({0x03, 0x04, 0x78, 0x56, 0x34, 0x12})},
      {5, 0, Bytes({0x05, 0x00})},
      {4, 300, Bytes({0x04, 0x02, 0x2C, 0x01})},
      {7, 255, Bytes({0x07, 0x01, 0xFF})},
      {7, 256, Bytes({0x07, 0x02, 0x00, 0x01})},
      {7, 65536, Bytes({0x07, 0x03, 0x00, 0x00, 0x01})},
      {7, 0xFFFFFF, Bytes({0x07, 0x03, 0xFF, 0xFF, 0xFF})},
      {7, 4294967295u, Bytes({0x07, 0x04, 0xFF, 0xFF, 0xFF, 0xFF})},
      {0x1FF, 1, Bytes({0xFF, 0x01, 0x01})},  // tags are reduced to their low byte
  };
  for (const auto& c : cases) {
    TByteArray out = Bytes({0xEE});
    EXPECT_EQ(GetUIntTag(c.tag, c.number, out), 0);
    EXPECT_EQ(out, c.element) << c.number;
  }
  TByteArray out;
  // GetWordTag keeps only the low 16 bits: 0x12345 is written as 0x2345.
  EXPECT_EQ(GetWordTag(2, 0x12345, out), 0);
  EXPECT_EQ(out, Bytes({0x02, 0x02, 0x45, 0x23}));
  // The requested width is filled with zeros past 8 bytes, or cut down to the low bytes as at
  // width 2.
  EXPECT_EQ(GetNumericTag(9, 10, out, 0x0102030405060708ull), 0);
  EXPECT_EQ(out, Bytes({0x09, 0x0A, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
  EXPECT_EQ(GetNumericTag(9, 2, out, 0x0102030405060708ull), 0);
  EXPECT_EQ(out, Bytes({0x09, 0x02, 8, 7}));
}

TEST(CmlEncode, Strings) {
  TByteArray out;
  EXPECT_EQ(GetStringTag(0, "MTS", 3, out), 0);
  EXPECT_EQ(out, Bytes({0x00, 0x03, 0x4D, 0x54, 0x53}));
  // The limit only cuts text down; a limit above the length changes nothing.
  EXPECT_EQ(GetStringTag(0, "MTS", 5, out), 0);
  EXPECT_EQ(out, Bytes({0x00, 0x03, 0x4D, 0x54, 0x53}));
  EXPECT_EQ(GetStringTag(0, "MTS", 2, out), 0);
  EXPECT_EQ(out, Bytes({0x00, 0x02, 0x4D, 0x54}));
  // Too long for a two-byte length: returns 2 and empties the output, unlike GetTagSize, which
  // leaves its output untouched.
  EXPECT_EQ(GetStringTag(0, std::string(32768, 'x'), 40000, out), 2);
  EXPECT_TRUE(out.empty());
  // 1 tag byte plus 2 length bytes plus 32767 characters gives 32770.
  EXPECT_EQ(GetStringTag(0, std::string(32767, 'x'), 40000, out), 0);
  EXPECT_EQ(out.size(), 32770u);
}

// The output may also be one of the inputs, or both.
TEST(CmlEncode, ConcatMayAliasItsInputs) {
  TByteArray a = Bytes({1, 2}), b = Bytes({3});
  ConcatBytes(a, b, a);
  EXPECT_EQ(a, Bytes({1, 2, 3}));
  ConcatBytes(a, a, a);
  EXPECT_EQ(a, Bytes({1, 2, 3, 1, 2, 3}));
}

TEST(CmlDecode, WalksAStream) {
  TByteArray stream = Bytes({0x01, 0x02, 0x0F, 0x27, 0x05, 0x00, 0x00, 0x03, 'M', 'T', 'S'});
  uint8_t tag = 0;
  int len = -1;
  TByteArray value;
  // Each successful call removes one whole element from the front of the stream.
  ASSERT_EQ(GetTag(stream, tag, len, value), 0);
  EXPECT_EQ(tag, 1);
  EXPECT_EQ(GetUIntValue(value), 9999u);
  ASSERT_EQ(GetTag(stream, tag, len, value), 0);
  EXPECT_EQ(tag, 5);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(GetUIntValue(value), 0u);
  ASSERT_EQ(GetTag(stream, tag, len, value), 0);
  std::string s;
  GetStringValue(value, s);
  EXPECT_EQ(s, "MTS");
  // An empty stream gives 2.
  EXPECT_EQ(GetTag(stream, tag, len, value), 2);
  EXPECT_TRUE(stream.empty());
}

TEST(CmlDecode, IncompleteElementsEndTheWalk) {
  struct {
    TByteArray stream;
    int tag;  // -1: not set
  } cases[] = {
      {Bytes({}), -1},
      {Bytes({0x42}), 0x42},
      {Bytes({0x42, 0x81}), 0x42},
      {Bytes({0x42, 0x03, 1, 2}), 0x42},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0xFF},  // padding
      {Bytes({0x42, 0x80, 0x01, 1}), 0x42},
  };
  for (const auto& c : cases) {
    TByteArray stream = c.stream;
    uint8_t tag = 0x77;
    int len = 0;
    TByteArray value = Bytes({9});
    // An element that is not complete leaves the stream and the value unchanged; the tag is still
    // set once its byte has been read.
    EXPECT_EQ(GetTag(stream, tag, len, value), 2);
    EXPECT_EQ(stream, c.stream);
    EXPECT_EQ(value, Bytes({9}));
    EXPECT_EQ(tag, c.tag < 0 ? 0x77 : c.tag);
  }
}

TEST(CmlDecode, TwoByteLengthsRoundTrip) {
  for (int len : {127, 128, 200, 4095, 32767}) {
    TByteArray element;
    ASSERT_EQ(GetDataTag(3, TByteArray(len, 0x5A), element), 0);
    int header = 0;
    // The header is tag plus length bytes: 2 below 128, else 3.
    EXPECT_EQ(GetTagLength(element, header), len);
    EXPECT_EQ(header, len < 128 ? 2 : 3);
    // A trailing byte shows that GetTag takes only the element and leaves the rest.
    element.push_back(0xFF);  // padding after the element
    uint8_t tag;
    int got = 0;
    TByteArray value;
    ASSERT_EQ(GetTag(element, tag, got, value), 0);
    EXPECT_EQ(got, len);
    EXPECT_EQ(value, TByteArray(len, 0x5A));
    EXPECT_EQ(element, Bytes({0xFF}));
  }
}

TEST(CmlDecode, UIntValue) {
  EXPECT_EQ(GetUIntValue(Bytes({0x2C, 0x01})), 300u);
  EXPECT_EQ(GetUIntValue(Bytes({})), 0u);
  // Only the first 8 bytes count; the ninth byte, 0xFF, is ignored.
  EXPECT_EQ(GetUIntValue(Bytes({1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF})), 0x8000000000000001ull);
}

TEST(CmlTime, Forms) {
  const TCmlTime t{2013, 3, 5, 14, 7, 31, 250};
  EXPECT_EQ(Time2CmlUInt64(t, false), 1362492451u);
  // The milliseconds, 250 or 0xFA, sit above the 32-bit seconds count 0x5135FC23, which is
  // 1362492451.
  EXPECT_EQ(Time2CmlUInt64(t, true), 0xFA5135FC23ull);
  const TCmlTime epoch{1970, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(Time2CmlUInt64(epoch, false), 0u);
  EXPECT_EQ(Time2CmlUInt64(epoch, true), 0u);
  // A time before 1970 gives 0 instead of a negative count.
  EXPECT_EQ(Time2CmlUInt64(TCmlTime{1969, 12, 31, 23, 59, 59, 0}, false), 0u);
  // A leap day is accepted.
  EXPECT_EQ(Time2CmlUInt64(TCmlTime{2024, 2, 29, 0, 0, 0, 0}, false), 1709164800u);
}

TEST(CmlTime, InvalidDateIsLoggedAndZero) {
  TTestLog log;
  // Empty fields are not a valid date, so the conversion logs an EConvertError and returns 0.
  EXPECT_EQ(Time2CmlUInt64(TCmlTime{}, false), 0u);
  EXPECT_NE(log.Text().find("CMLEncode.Time2CmlUInt64. Exception EConvertError"), std::string::npos);
}

TEST(CmlTime, DateTimeSplit) {
  TCmlTime t;
  // 2013-03-05 is day 41338 after 1899-12-30; 14:07:31.250 is 50851.25 s.
  DateTimeToCmlTime(41338 + 50851.25 / 86400, t);
  EXPECT_EQ(Time2CmlUInt64(t, true), 0xFA5135FC23ull);
  // A negative date time leaves the year and milliseconds at zero.
  DateTimeToCmlTime(-1, t);
  EXPECT_EQ(t.Year, 0);
  EXPECT_EQ(t.Millisecond, 0);
  // Zero also gives day 0, not a calendar day.
  DateTimeToCmlTime(0, t);
  EXPECT_EQ(t.Day, 0);
}
