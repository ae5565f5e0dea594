#pragma once
// Messages and labels of the group editors that are not the validators' own
// (those live with the value checks in config/SettingsMessages.h).

namespace GroupEditorMessage {
// Korvan output: transmission on needs both the station format and the object number.
inline constexpr const char* KorvanOutNeedsKeyAndObject =
    "Ошибка: При включенном поле \"%s\", значение полей \"%s\" и \"%s\" должны быть отличны от 0.";
inline constexpr const char* AutoTestTimeNotNumbers = "Ошибка: Значения полей \"Период автотеста\" должны быть числами.";
inline constexpr const char* AutoTestEpafInvalid =
    "Ошибка: Значение поля \"Код EPAF события автотеста\" должно быть допустимым кодом EPAF.";
}  // namespace GroupEditorMessage
