#include "workflows/ConfigurationFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "codes/CidEpaf.h"
#include "codes/CidEpafFile.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "config/ConfigFile.h"
#include "config/Settings.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

namespace {

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

void Error(TMessageBoxes* messages, const QString& text) {
  if (messages) messages->Show(QString::fromUtf8(ConfiguratorCaption), text, TMsgIcon::Error, TMsgButtons::Ok);
}

// "first literal" + full path + "second literal"
QString Named(const char* before, const QString& path, const char* after) {
  return QString::fromUtf8(before) + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
         QString::fromUtf8(after);
}

}  // namespace

QString CompanionFileName(const QString& configFile) {
  const QFileInfo info(configFile);
  const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  return QDir(info.path()).filePath(base + ".KorvanCid");
}

bool OpenConfigurationFiles(const QString& fileName, TSettingsList* settings, TCidEpafTypesList* cidEpaf,
                            TEpafCidList* epafCid, TPartObjNumberList* objects, TMessageBoxes* messages,
                            const std::function<bool()>& loadPanels) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadFileActionExecute", false, [&] {
    if (!QFileInfo::exists(fileName)) {
      Error(messages, Named("Отсутствует файл конфигурации (", fileName, "). Конфигурация не загружена."));
      return false;
    }
    if (!LoadSettingsFromCmlFile(Local(fileName), settings)) {
      Error(messages, Named("Неправильный файл конфигурации (", fileName, "). Конфигурация не загружена."));
      return false;
    }
    if (loadPanels && !loadPanels()) {
      Error(messages, Named("Ошибка параметров в файле конфигурации (", fileName, "). Конфигурация не загружена."));
      return false;
    }
    const QString cid = CompanionFileName(fileName);
    if (!QFileInfo::exists(cid)) {
      Error(messages,
            Named("Отсутствует файл преобразования CID <-> EPAF (", cid, "). Преобразование не загружено."));
      return false;
    }
    TCidEpafTypesList newCidEpaf;
    TEpafCidList newEpafCid;
    TPartObjNumberList newObjects;
    if (!LoadCidEpafFromCmlFile(Local(cid), &newCidEpaf, &newObjects, &newEpafCid)) {
      Error(messages, Named("Неправильный файл преобразования CID <-> EPAF (", cid,
                            ") пустой. Преобразование не загружено."));
      return false;
    }
    if (objects) objects->Assign(&newObjects);
    const bool noCidEpaf = newCidEpaf.GetCount() == 0;
    const bool noEpafCid = newEpafCid.Count() == 0;
    if (noCidEpaf && noEpafCid) {
      Error(messages, Named("Файл преобразования CID <-> EPAF (", cid, ") пустой. Преобразование не загружено."));
      return true;
    }
    if (noCidEpaf)
      Error(messages, Named("Таблица преобразования CID -> EPAF (", cid, ") пустая. Преобразование не загружено."));
    else if (cidEpaf)
      cidEpaf->Assign(&newCidEpaf);
    if (noEpafCid)
      Error(messages, Named("Таблица преобразования EPAF -> CID (", cid, ") пустая. Преобразование не загружено."));
    else if (epafCid)
      epafCid->Assign(&newEpafCid);
    return true;
  });
}

bool SaveConfigurationFiles(const QString& fileName, TSettingsList* settings, TCidEpafTypesList* cidEpaf,
                            TEpafCidList* epafCid, TPartObjNumberList* objects, TMessageBoxes* messages) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnSaveFileActionExecute", false, [&] {
    if (!SaveSettingsToCmlFile(Local(fileName), settings)) {
      Error(messages, Named("Ошибка записи файла конфигурации (", fileName, "). Конфигурация не записана."));
      return false;
    }
    const QString cid = CompanionFileName(fileName);
    if (!SaveCidEpafToCmlFile(Local(cid), cidEpaf, objects, epafCid)) {
      Error(messages, Named("Ошибка записи файла преобразования CID <-> EPAF (", cid, ")."));
      return false;
    }
    return true;
  });
}
