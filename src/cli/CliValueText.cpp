#include "cli/CliValueText.h"

#include <cstdio>

#include "common/Cp1251.h"
#include "config/Settings.h"

namespace {

// A device string quoted, with quotes, backslashes and control characters
// escaped (EscapeFormat takes the code), so every value stays on its line.
std::string EscapedText(const std::string& cp1251, const char* escapeFormat, bool escapeDelete) {
  std::string out = "\"";
  for (char c : Cp1251ToUtf8(cp1251)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || (escapeDelete && u == 0x7F)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, escapeFormat, u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

const char* TypeName(const TSetting& node) {
  switch (node.TagType) {
    case ttBit: return "BIT";
    case ttByte: return "BYTE";
    case ttWord: return "WORD";
    case ttDWord: return "DWORD";
    default: return "STRING";
  }
}

// Numbers are shown as the unsigned value the device receives.
std::string NumberText(const TSetting& node) { return std::to_string(static_cast<uint32_t>(node.IntValue)); }

std::string QuotedText(const std::string& cp1251) { return EscapedText(cp1251, "\\x%02X", true); }
std::string JsonText(const std::string& cp1251) { return EscapedText(cp1251, "\\u%04X", false); }

std::string ValueText(const TSetting& node) { return node.IsString() ? QuotedText(node.StrValue) : NumberText(node); }

