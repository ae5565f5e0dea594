#pragma once
// The configuration block: the fixed 4096-byte content of a .KorvanCnf file
// and of the settings transfers. The settings image, 0xFF filler up to byte
// 4091, and the CRC-32 of bytes 0 to 4091 little-endian in the last four.
#include <string>

#include "config/Settings.h"

constexpr size_t settingsBlockSize = 4096;
constexpr size_t settingsImageMax = settingsBlockSize - 4;

// The block of Settings' current values; false (Block empty) when the image
// is empty or longer than the 4092 bytes the block can carry. LoadedOnly
// leaves out the settings whose Loaded is not set (TSettingsList.EncodeList).
bool BuildSettingsBlock(const TSettingsList* settings, TByteArray& block, bool loadedOnly = false);
// The block around an image: 0xFF filler and the CRC-32; empty when the image
// is longer than the block can carry.
TByteArray SettingsBlockOfImage(const TByteArray& image);

// Block is a whole configuration block: 4096 bytes whose last four hold the
// CRC-32 of the others.
bool IsSettingsBlock(const TByteArray& block);

// Writes the configuration block of Settings to FileName. The file is written
// under a temporary name in the same folder and renamed over the target, so an
// interrupted save leaves the old file or the new one, never a broken one.
bool SaveSettingsToCmlFile(const std::string& fileName, const TSettingsList* settings);

// Decodes a configuration file into Settings: every setting present in the
// file takes the file's value, the others keep theirs. False when the file is
// missing, empty or unreadable. The checksum is not verified.
bool LoadSettingsFromCmlFile(const std::string& fileName, TSettingsList* settings);

// Decodes the bytes of a configuration file (a block, or any bytes a file
// holds) into Settings as LoadSettingsFromCmlFile does; false when empty.
bool DecodeSettingsBlock(TByteArray data, TSettingsList* settings);

// The product's messages about configuration files (UTF-8), built around the
// full path of the file.
std::string MsgConfigFileMissing(const std::string& path);    // "Отсутствует файл конфигурации (...)..."
std::string MsgConfigFileInvalid(const std::string& path);    // "Неправильный файл конфигурации (...)..."
std::string MsgConfigFileWriteError(const std::string& path); // "Ошибка записи файла конфигурации (...)..."
