/*
 * Packs the settings into the fixed configuration block and reads them back. Saving goes from the
 * encoded image through SettingsBlockOfImage, which adds 0xFF filler and a little-endian CRC-32,
 * to an atomic file write. Loading reads the raw bytes and hands them to DecodeSettingsBlock,
 * which drops a whole block's checksum before decoding. IsSettingsBlock is the only step that
 * checks the checksum. File failures are thrown as EFileError inside GuardedCall, with false given
 * as its result value.
 */
#include "config/SettingsFile.h"

#include <filesystem>

#include "common/FileUtils.h"

TByteArray SettingsBlockOfImage(const TByteArray& image) {
  // An image longer than 4092 bytes would overwrite the checksum. The empty result is the failure
  // that BuildSettingsBlock checks for.
  if (image.size() > settingsImageMax) return {};
  // Prefilling with 0xFF makes every byte after the image filler, so the CRC always covers 4092
  // defined bytes.
  TByteArray out(settingsBlockSize, 0xFF);
  std::copy(image.begin(), image.end(), out.begin());
  const uint32_t crc = GetCrc32(out.data(), settingsImageMax, 0);
  // The checksum is stored low byte first: a CRC of 0x12345678 becomes 78 56 34 12 in bytes 4092
  // to 4095.
  for (size_t i = 0; i < 4; ++i) out[settingsImageMax + i] = static_cast<uint8_t>(crc >> (8 * i));
  return out;
}

bool BuildSettingsBlock(const TSettingsList* settings, TByteArray& block, bool loadedOnly) {
  // The block is cleared first, so every failure path, including a null list, leaves it empty.
  block.clear();
  return GuardedCall("TKorvanGsm3ConfigMainForm.BuildSettingsBlock", false, [&] {
    if (!settings) return false;
    TByteArray image;
    settings->EncodeList(image, loadedOnly);
    // An empty image counts as failure rather than producing a block of pure filler.
    if (image.empty()) return false;
    block = SettingsBlockOfImage(image);
    return !block.empty();
  });
}

bool IsSettingsBlock(const TByteArray& block) {
  if (block.size() != settingsBlockSize) return false;
  uint32_t stored = 0;
  // The checksum is rebuilt in the same low-byte-first order that SettingsBlockOfImage writes it.
  for (size_t i = 0; i < 4; ++i) stored |= uint32_t(block[settingsImageMax + i]) << (8 * i);
  return GetCrc32(block.data(), settingsImageMax, 0) == stored;
}

bool SaveSettingsToCmlFile(const std::string& fileName, const TSettingsList* settings) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.SaveSettingsToCmlFile", false, [&] {
    TByteArray block;
    if (!BuildSettingsBlock(settings, block)) return false;
    std::string error;
    // A failed write throws instead of returning false, so the error text carries the file name
    // and the reason.
    if (!SaveFileAtomic(fileName, block, &error)) throw EFileError(fileName + ": " + error);
    return true;
  });
}

bool LoadSettingsFromCmlFile(const std::string& fileName, TSettingsList* settings) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.LoadSettingsFromCmlFile", false, [&] {
    // A missing path or a directory returns false without reading anything.
    if (!settings || !std::filesystem::is_regular_file(fileName)) return false;
    TByteArray data;
    std::string error;
    if (!ReadFileBytes(fileName, data, &error)) throw EFileError(fileName + ": " + error);
    return DecodeSettingsBlock(std::move(data), settings);
  });
}

bool DecodeSettingsBlock(TByteArray data, TSettingsList* settings) {
  if (!settings || data.empty()) return false;
  // In a whole block the last four bytes are the checksum, not settings: an
  // image that fills the block leaves no filler to stop the walk, and the
  // checksum bytes must not be read as one more element.
  if (data.size() == settingsBlockSize) data.resize(settingsImageMax);
  // Only a zero result from DecodeSettings counts as success.
  return settings->DecodeSettings(data) == 0;
}

std::string MsgConfigFileMissing(const std::string& path) {
  return "Отсутствует файл конфигурации (" + path + "). Конфигурация не загружена.";
}

std::string MsgConfigFileInvalid(const std::string& path) {
  return "Неправильный файл конфигурации (" + path + "). Конфигурация не загружена.";
}

std::string MsgConfigFileWriteError(const std::string& path) {
  return "Ошибка записи файла конфигурации (" + path + "). Конфигурация не записана.";
}
