// The simulated transmitter's flash: the state folder, the versions of the
// installed images, firmware installation, the account and the factory
// configuration.
#include "SimDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SimStateFiles.h"
#include "common/FileUtils.h"
#include "config/CMLDecode.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"

using namespace SimState;

namespace {

// The version in an image's version block; empty when it has none.
std::string ImageVersion(const TByteArray& image) {
  // Any exception from SoftVersionOfImage becomes an empty version, so callers test only for
  // emptiness.
  try {
    return SoftVersionOfImage(image);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

QString TSimDevice::StatePath(const char* name) const { return QDir(FOptions.StateDir).filePath(name); }

QString TSimDevice::Reported(const QString& version) const {
  if (FFaults.Hardware.isEmpty()) return version;
  return FFaults.Hardware + "." + version.section('.', 2);
}

// An absent file returns false without a log line. An existing path that is a directory or cannot
// be read logs a warning and also returns false.
bool TSimDevice::ReadState(const QString& path, TByteArray& bytes) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  std::string error = "not a file";
  try {
    if (info.isFile() && ReadFileBytes(path.toStdString(), bytes, &error)) return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  emit Log(QString("warning: %1 cannot be read (%2); factory state").arg(path, QString::fromStdString(error)));
  return false;
}

// With no state file, the configured version is reported, passed through the hardware fault. An
// image without a readable version gives no value, which the callers answer with ERROR.
std::optional<QString> TSimDevice::InstalledVersion(const char* name, const QString& fallback) {
  TByteArray image;
  if (!ReadState(StatePath(name), image)) return Reported(fallback);
  const std::string version = ImageVersion(image);
  if (version.empty()) {
    emit Log(QString("%1 has no readable version block").arg(name));
    return std::nullopt;
  }
  return Reported(QString::fromStdString(version));
}

std::optional<QString> TSimDevice::MainVersion() { return InstalledVersion(cMainImage, FOptions.MainVersion); }

std::optional<QString> TSimDevice::BootVersion() { return InstalledVersion(cBootImage, FOptions.BootVersion); }

bool TSimDevice::Install(const QString& pending, const QString& installed) {
  TByteArray image;
  // An image without a readable version block is not installed.
  if (!ReadFileBytes(pending.toStdString(), image) || ImageVersion(image).empty()) return false;
  // rename does not replace an existing file, so the installed image is removed before the pending
  // one takes its place.
  QFile::remove(installed);
  return QFile::rename(pending, installed);
}

// Walks the stored settings block tag by tag and returns the first tag 1 as the account. Without a
// stored block, or when the walk stops before a tag 1, the option's account is used.
uint32_t TSimDevice::Account() {
  TByteArray block;
  if (!ReadState(StatePath(cSettings), block)) return FOptions.Account;
  TByteSpan stream(block);
  uint8_t tag = 0;
  int len = 0;
  TByteSpan value;
  while (GetTag(stream, tag, len, value) == cmlOk) {
    if (tag == 1) return static_cast<uint32_t>(GetUIntValue(value));
  }
  return FOptions.Account;
}

TByteArray TSimDevice::FactorySettings() const {
  // The factory configuration: every setting at its default, with the account.
  TSettingsList settings;
  TByteArray block;
  // On failure the block comes back empty, which DOWNLOAD_SETTINGS answers with ERROR.
  if (!BuildDefaultSettings(settings)) return block;
  // If the lookup finds no setting, the block is built from the defaults without setting the
  // account.
  if (TSetting* account = settings.GetSetting(0, 1, -1, -1, -1)) account->SetIntValue(FOptions.Account);
  BuildSettingsBlock(&settings, block);
  return block;
}

void TSimDevice::InstallMain() {
  // On success, OK is sent and FUpdateRestartTimer later restarts the device into the main
  // program. On failure the uploaded file stays in place.
  if (Install(StatePath(cMainUploaded), StatePath(cMainImage))) {
    Answer("OK");
    FUpdateRestartTimer.start();
  } else {
    Answer("ERROR");
  }
}
