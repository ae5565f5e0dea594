#pragma once
// The texts of the settings value checks (UTF-8), shared by the editors and
// the command line. Placeholders "%s" and "%d" are filled in order.
#include <initializer_list>
#include <string>
#include <string_view>

namespace SettingsMessage {
inline constexpr const char* NumberRange = "Ошибка: Значение поля \"%s\" должно быть числом в диапазоне %s.";
inline constexpr const char* StringExact =
    "Ошибка: Значение поля \"%s\" должно пустым или иметь строку длиной %d символов.";
inline constexpr const char* StringMax = "Ошибка: Значение поля \"%s\" должно иметь строку длиной не более %d символов.";
inline constexpr const char* Phone =
    "Ошибка: Телефонный номер \"%s\" должен быть вида \"[+]число\" длиной не более %d символов (включая сивол +).";
inline constexpr const char* NotCp1251 =
    "Ошибка: Значение поля \"%s\" содержит символы, которых нет в кодировке windows-1251.";

std::string Format(std::string_view pattern, std::initializer_list<std::string> args);
}  // namespace SettingsMessage
