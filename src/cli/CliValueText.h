#pragma once
// Setting values as the command line prints them: numbers as the unsigned
// value the device receives, strings quoted with their escapes.
#include <string>

class TSetting;

// "BYTE", "WORD", "DWORD", "BIT" or "STRING".
const char* TypeName(const TSetting& node);
std::string NumberText(const TSetting& node);
// A windows-1251 string quoted for a text line ("\x09" escapes) or as a JSON string.
std::string QuotedText(const std::string& cp1251);
std::string JsonText(const std::string& cp1251);
// The value of a node for a text line.
std::string ValueText(const TSetting& node);
