#pragma once
// Device texts are windows-1251 byte strings; these convert them at the edges
// of the Qt-free core (sources, tests, command line) without Qt.
#include <string>
#include <string_view>

// windows-1251 bytes -> UTF-8. The one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);
// UTF-8 -> windows-1251 bytes; characters the code page lacks (and broken
// UTF-8) become '?'. Ok, when given, tells whether every character fitted.
std::string Utf8ToCp1251(std::string_view utf8, bool* ok = nullptr);
