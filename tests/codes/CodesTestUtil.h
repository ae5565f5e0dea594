/*
 * Test helpers: Bytes turns blank-separated hex pairs into a byte array and Hex prints one back,
 * so expected images can be written as text. Cp gives the windows-1251 bytes of a UTF-8 literal.
 * Each TTempDir creates a fresh folder and deletes it with its contents on destruction.
 */
#pragma once
// Small helpers of the conversion-table tests: hex byte strings and a private
// temporary folder.
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/CommonUtils.h"
#include "common/Cp1251.h"

// "01 09 03" -> {0x01, 0x09, 0x03}
inline TByteArray Bytes(const std::string& hex) {
  TByteArray out;
  std::istringstream in(hex);
  std::string b;
  while (in >> b) out.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
  return out;
}

// Upper-case pairs joined by single blanks: {0x1F, 0x02} prints as "1F 02", and an empty array as
// "".
inline std::string Hex(const TByteArray& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

// windows-1251 bytes of a UTF-8 literal.
inline std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

class TTempDir {
public:
  TTempDir() {
    static int counter = 0;
    // The process id and the counter keep folders of parallel runs and of several objects in one
    // run apart.
    Path = std::filesystem::temp_directory_path() /
           ("korvan-codes-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempDir() { std::filesystem::remove_all(Path); }
  std::string File(const std::string& name) const { return (Path / name).string(); }
  std::filesystem::path Path;
};
