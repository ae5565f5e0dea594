// The value checks behind the settings editors and korvan-cli's "set".
#include <charconv>

#include "config/Settings.h"
#include "config/SettingsMessages.h"

namespace {

bool AllDigits(std::string_view s) {
  // Empty text counts as all digits, so CheckPhone accepts a lone "+" whenever MaxValue is at
  // least 1.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string SettingsMessage::Format(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Both %s and %d take the next argument as text; once arguments run out, later markers are
    // copied as they are, so "%s: %d" with {"A"} gives "A: %d".
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
        arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string TSetting::GetRangeText() const {
  std::string text;
  // Each single value is followed by a comma, so Values {0} with bounds 34560 and 34815 gives
  // "0,34560 ... 34815".
  for (int32_t v : Values) text += std::to_string(v) + ",";
  return text + std::to_string(MinValue) + " ... " + std::to_string(MaxValue);
}

bool TSetting::CheckNumber(int64_t value, const std::string& label, std::string& message) const {
  return GuardedCall("TSetting.CheckNumber " + label, false, [&] {
    for (int32_t v : Values)
      if (value == v) return true;
    // The single values are tested first, so 0 passes even though it lies outside 34560 ... 34815.
    if (value >= MinValue && value <= MaxValue) return true;
    message = SettingsMessage::Format(SettingsMessage::NumberRange, {label, GetRangeText()});
    return false;
  });
}

bool TSetting::CheckNumberText(const std::string& text, const std::string& label, int64_t& value,
                               std::string& message) const {
  return GuardedCall("TSetting.CheckNumberEdit " + label, false, [&] {
    std::string_view s(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t number = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), number);
    // Blanks, trailing text or an empty field fail here with the same range message as an
    // out-of-range number, e.g. "12 ".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
      message = SettingsMessage::Format(SettingsMessage::NumberRange, {label, GetRangeText()});
      return false;
    }
    if (!CheckNumber(number, label, message)) return false;
    value = number;
    return true;
  });
}

bool TSetting::CheckString(const std::string& value, const std::string& label, std::string& message) const {
  return GuardedCall("TSetting.CheckString " + label, false, [&] {
    const int64_t length = static_cast<int64_t>(value.size());
    // A non-zero MinValue marks a fixed length from "=N"; the empty string is accepted so the
    // field can be left blank.
    if (MinValue != 0) {
      if (length == 0 || length == MaxValue) return true;
      message = SettingsMessage::Format(SettingsMessage::StringExact, {label, std::to_string(MaxValue)});
      return false;
    }
    if (length <= MaxValue) return true;
    message = SettingsMessage::Format(SettingsMessage::StringMax, {label, std::to_string(MaxValue)});
    return false;
  });
}

bool TSetting::CheckPhone(const std::string& value, const std::string& label, std::string& message) const {
  return GuardedCall("TSetting.CheckPhoneEdit " + label, false, [&] {
    if (value.empty()) return true;
    std::string_view digits(value);
    if (digits.front() == '+') digits.remove_prefix(1);
    // The length check measures Value, so the "+" counts towards MaxValue.
    if (static_cast<int64_t>(value.size()) <= MaxValue && AllDigits(digits)) return true;
    message = SettingsMessage::Format(SettingsMessage::Phone, {label, std::to_string(MaxValue)});
    return false;
  });
}
