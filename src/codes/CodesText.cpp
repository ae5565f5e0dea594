/*
 * Provides the non-throwing number readers and the text splitting used by the conversion-table
 * files. Codes_ReadHex and Codes_ReadInteger share HexDigit and report bad text by returning
 * false, leaving value unchanged. Codes_Split, Codes_Lines and Codes_Trim return views into the
 * caller's text, so that text must outlive the returned pieces.
 */
#include "codes/CodesText.h"

#include <limits>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool Codes_ReadHex(std::string_view s, int32_t& value) {
  // At most eight digits, so the value always fits 32 bits: "FFFFFFFF" reads as -1.
  if (s.empty() || s.size() > 8) return false;
  uint32_t n = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    n = n * 16 + static_cast<uint32_t>(d);
  }
  value = static_cast<int32_t>(n);
  return true;
}

bool Codes_ReadInteger(std::string_view s, int32_t& value) {
  if (s.empty()) return false;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  uint64_t n = 0;
  // A negative number may reach 2^31, so -2147483648 is accepted while 2147483648 fails.
  uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  bool hex = false;
  if (!s.empty() && s[0] == '$') {
    hex = true;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    hex = true;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  // A hexadecimal number may fill all 32 bits (it is read as two's complement).
  if (hex) limit = std::numeric_limits<uint32_t>::max();
  for (char c : s) {
    const int d = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    n = n * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // The check runs after every digit, so n never exceeds limit*16+15 and cannot overflow 64
    // bits.
    if (n > limit) return false;
  }
  // Hex text is first taken as 32-bit two's complement, then the sign applies: "$FFFFFFFF" gives
  // -1, and "-$1" also gives -1.
  const int64_t signedValue = hex ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(n)))
                                  : static_cast<int64_t>(n);
  value = static_cast<int32_t>(negative ? -signedValue : signedValue);
  return true;
}

std::string Codes_HexText(uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // The do-while makes 0 give "0"; 255 gives "FF".
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

// Every byte up to space is stripped. Bytes are compared as unsigned, so windows-1251 letters
// above 127 are kept.
std::string_view Codes_Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string Codes_UpperAscii(std::string_view s) {
  std::string upper(s);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool Codes_ContainsLetterA(std::string_view s) { return s.find_first_of("Aa") != std::string_view::npos; }

std::vector<std::string_view> Codes_Split(std::string_view s, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // The loop stops when start reaches the end, so an empty text gives no fields and "a;;b" gives
  // three.
  while (start < s.size()) {
    const size_t end = s.find(separator, start);
    if (end == std::string_view::npos) {
      fields.push_back(s.substr(start));
      return fields;
    }
    fields.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

std::vector<std::string_view> Codes_Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A CR is removed only when an LF follows, so a last line "b\r" keeps its CR. Text ending in
    // LF adds no empty last line.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
