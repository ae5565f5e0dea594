#pragma once
// Text readings shared by the conversion-table units: hexadecimal and integer
// readings that never throw, the field splitting of the CSV files, trimming.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One to eight hexadecimal digits (either case, nothing else) read as a 32-bit
// two's-complement number; false for any other text.
bool Codes_ReadHex(std::string_view s, int32_t& value);
// A 32-bit integer: optionally signed decimal digits, or '$' / 0x followed by
// hexadecimal digits. False for any other text or a value out of range.
bool Codes_ReadInteger(std::string_view s, int32_t& value);
// Upper-case hexadecimal digits of Value without leading zeros ("%X").
std::string Codes_HexText(uint32_t value);
// Without the blanks and control characters at both ends.
std::string_view Codes_Trim(std::string_view s);
std::string Codes_UpperAscii(std::string_view s);
bool Codes_ContainsLetterA(std::string_view s);
// Every separator starts a new field, a field may be empty, and an empty text
// after the last separator is not a field: "1130;5;AB;" has three fields.
std::vector<std::string_view> Codes_Split(std::string_view s, char separator);
// The lines of a text file: each ends at CR LF or at a lone LF (a lone CR stays
// in its line); a last line without an end counts.
std::vector<std::string_view> Codes_Lines(std::string_view text);
