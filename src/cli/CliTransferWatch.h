#pragma once
// Watches a controller for a file transfer that the device did not let start:
// it answered the transfer command with ERROR, or no go-ahead ("C") came
// before the start guard ran out. The product then reports only that the
// device should be connected; the command line names the command as well.
#include <QObject>
#include <QString>

#include "device/VexaController.h"

class TCliTransferWatch {
public:
  explicit TCliTransferWatch(TVexaController* controller) : FController(controller) {
    // An answer to the command itself ends it (an OK would have moved on to
    // the data phase); losing the device while still at the command is the
    // start guard running out.
    QObject::connect(controller, &TVexaController::OnPortStringPacket, &FContext, [this] { Check(true); });
    QObject::connect(controller, &TVexaController::OnDeviceStateChange, &FContext, [this] { Check(false); });
  }

  // Empty when no transfer was stopped before it started.
  const QString& What() const { return FWhat; }

private:
  static const char* CommandName(uint8_t command) {
    switch (command) {
      case dcUploadMain: return "UPLOAD_MAIN";
      case dcUploadBoot: return "UPLOAD_BOOT";
      case dcUploadSettings: return "UPLOAD_SETTINGS";
      case dcUploadCid2Epaf: return "UPLOAD_CID2EPAF";
      default: return nullptr;
    }
  }
  void Check(bool answered) {
    const char* name = CommandName(FController->LastCommand());
    if (!name || (!answered && FController->IsReady())) return;
    const bool refused = FController->Answer().find("ERROR") != std::string::npos;
    FWhat = refused ? QStringLiteral("Korvan GSM III отказался принять файл: на команду %1 он ответил ERROR.")
                          .arg(QString::fromLatin1(name))
                    : QStringLiteral("Korvan GSM III не начал приём файла на команду %1: отказал или не подал сигнал "
                                     "к передаче (\"C\").")
                          .arg(QString::fromLatin1(name));
  }

  TVexaController* FController;
  QString FWhat;
  QObject FContext;  // ends the connections with the watch
};
