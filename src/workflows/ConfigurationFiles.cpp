/*
 * Reads and writes a configuration as its settings file plus a companion tables file, reporting
 * each failure as an error box through IMessageBoxes. Opening and saving each handle the settings
 * half first and stop there if it fails; the companion half follows, and each half runs inside
 * GuardedCall with false as its fallback result. The companion is loaded into fresh local lists,
 * and each part is copied into the live lists only if it is non-empty. FullPath and Named put the
 * absolute native path into every message.
 */
#include "workflows/ConfigurationFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "common/FileUtils.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"
#include "workflows/LocalPath.h"

namespace {


// A null messages pointer skips the box, so callers may pass none.
void Error(IMessageBoxes* messages, const QString& text) {
  if (messages) messages->Show(QString::fromUtf8(ConfiguratorCaption), text, TMsgIcon::Error, TMsgButton::Ok);
}

void Error(IMessageBoxes* messages, const std::string& text) { Error(messages, QString::fromStdString(text)); }

// Messages name a file by its full path.
std::string FullPath(const QString& path) {
  // For example, a relative name becomes an absolute path with the platform's separators.
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdString();
}

// "first literal" + full path + "second literal"
QString Named(const char* before, const QString& path, const char* after) {
  return QString::fromUtf8(before) + QString::fromStdString(FullPath(path)) + QString::fromUtf8(after);
}

}  // namespace

QString CompanionFileName(const QString& configFile) {
  return QFile::decodeName(CidEpaf_CompanionFileName(LocalPath(configFile)).c_str());
}

QString NotConfigurationBlockReason(const QString& fileName) {
  TByteArray block;
  // An unreadable or empty file gives no reason here; opening it reports that case.
  if (!ReadFileBytes(LocalPath(fileName), block) || block.empty()) return {};
  const QString head =
      QStringLiteral("файл %1 не является блоком конфигурации: ").arg(QFileInfo(fileName).absoluteFilePath());
  // The size is checked before the checksum; a 4000-byte file gives "…: 4000 байт вместо 4096".
  if (block.size() != settingsBlockSize) return head + QStringLiteral("%1 байт вместо 4096").arg(block.size());
  if (!IsSettingsBlock(block)) return head + QStringLiteral("контрольная сумма не совпадает");
  return {};
}

QString NotConfigurationBlockWarning(const QString& reason) { return QStringLiteral("Внимание: ") + reason; }

QString ConfigurationNameClash(const QString& fileName) {
  const QFileInfo file(fileName);
  // Canonical paths are compared only when both files exist, because canonicalFilePath is empty
  // for a missing file, and two missing files would otherwise match.
  const QFileInfo companion(CompanionFileName(fileName));
  // The same path, or two names of one file.
  const bool same = file.absoluteFilePath() == companion.absoluteFilePath() ||
                    (file.exists() && companion.exists() && file.canonicalFilePath() == companion.canonicalFilePath());
  if (!same) return {};
  return Named("Имя файла конфигурации (", fileName,
               ") совпадает с именем его файла преобразования CID <-> EPAF: таблицы записались бы поверх "
               "конфигурации. Выберите имя с расширением .KorvanCnf. Конфигурация не записана.");
}

// The steps run in order: the file must exist, then decode into settings, and only then is
// loadPanels called.
bool OpenConfigurationSettings(const QString& fileName, TSettingsList* settings, IMessageBoxes* messages,
                               const std::function<bool()>& loadPanels) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadFileActionExecute", false, [&] {
    if (!QFileInfo::exists(fileName)) {
      Error(messages, MsgConfigFileMissing(FullPath(fileName)));
      return false;
    }
    if (!LoadSettingsFromCmlFile(LocalPath(fileName), settings)) {
      Error(messages, MsgConfigFileInvalid(FullPath(fileName)));
      return false;
    }
    if (loadPanels && !loadPanels()) {
      Error(messages, Named("Ошибка параметров в файле конфигурации (", fileName, "). Конфигурация не загружена."));
      return false;
    }
    return true;
  });
}

bool OpenConfigurationFiles(const QString& fileName, TSettingsList* settings, TCidEpafTypesList* cidEpaf,
                            TEpafCidList* epafCid, TPartObjNumberList* objects, IMessageBoxes* messages,
                            const std::function<bool()>& loadPanels) {
  // If the settings fail, the companion is never read.
  if (!OpenConfigurationSettings(fileName, settings, messages, loadPanels)) return false;
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadFileActionExecute", false, [&] {
    const QString cid = CompanionFileName(fileName);
    if (!QFileInfo::exists(cid)) {
      Error(messages, CodesMessage::MissingTablesFile(FullPath(cid)));
      return false;
    }
    // Loading into locals means a failed load leaves every live list untouched.
    TCidEpafTypesList newCidEpaf;
    TEpafCidList newEpafCid;
    TPartObjNumberList newObjects;
    if (!LoadCidEpafFromCmlFile(LocalPath(cid), &newCidEpaf, &newObjects, &newEpafCid)) {
      Error(messages, CodesMessage::WrongTablesFile(FullPath(cid)));
      return false;
    }
    // The object numbers are replaced whenever the companion loads, even when both tables turn out
    // empty.
    if (objects) objects->Assign(&newObjects);
    const bool noCidEpaf = newCidEpaf.GetCount() == 0;
    const bool noEpafCid = newEpafCid.Count() == 0;
    // Both tables empty still counts as success: the settings and object numbers are already in,
    // and the live tables stay as they were.
    if (noCidEpaf && noEpafCid) {
      Error(messages, CodesMessage::EmptyTablesFile(FullPath(cid)));
      return true;
    }
    // Each non-empty part replaces its live table, a null target is skipped, and an empty part
    // only raises its message.
    if (noCidEpaf)
      Error(messages, CodesMessage::EmptyCidEpafInCompanion(FullPath(cid)));
    else if (cidEpaf)
      cidEpaf->Assign(&newCidEpaf);
    if (noEpafCid)
      Error(messages, CodesMessage::EmptyEpafCidInCompanion(FullPath(cid)));
    else if (epafCid)
      epafCid->Assign(&newEpafCid);
    return true;
  });
}

bool SaveConfigurationSettings(const QString& fileName, TSettingsList* settings, IMessageBoxes* messages) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnSaveFileActionExecute", false, [&] {
    if (!SaveSettingsToCmlFile(LocalPath(fileName), settings)) {
      Error(messages, MsgConfigFileWriteError(FullPath(fileName)));
      return false;
    }
    return true;
  });
}

bool SaveConfigurationFiles(const QString& fileName, TSettingsList* settings, TCidEpafTypesList* cidEpaf,
                            TEpafCidList* epafCid, TPartObjNumberList* objects, IMessageBoxes* messages) {
  // The name is checked before anything is written, so a clash leaves both files untouched.
  if (const QString clash = ConfigurationNameClash(fileName); !clash.isEmpty()) {
    Error(messages, clash);
    return false;
  }
  // The settings are written first; if the companion then fails, the settings file has already
  // been written.
  if (!SaveConfigurationSettings(fileName, settings, messages)) return false;
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnSaveFileActionExecute", false, [&] {
    const QString cid = CompanionFileName(fileName);
    if (!SaveCidEpafToCmlFile(LocalPath(cid), cidEpaf, objects, epafCid)) {
      Error(messages, Named("Ошибка записи файла преобразования CID <-> EPAF (", cid, ")."));
      return false;
    }
    return true;
  });
}
