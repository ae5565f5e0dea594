#pragma once
// Watches a controller for a file transfer that the device did not let start:
// it answered the transfer command with ERROR, or no go-ahead ("C") came
// before the start guard ran out. The product then reports only that the
// device should be connected; the command line names the command as well.
// It also notes an image the device refused to install, for the updates.
#include <QObject>
#include <QString>

#include "device/VexaController.h"

class TCliTransferWatch {
public:
  explicit TCliTransferWatch(TVexaController* controller) : FController(controller) {
    // An answer to the command itself ends it (an OK would have moved on to
    // the data phase); losing the device while still at the command is the
    // start guard running out.
    QObject::connect(controller, &TVexaController::OnPortStringPacket, &FContext, [this] {
      Check(true);
      const uint8_t last = FController->LastCommand();
      if ((last == dcUpdateMain || last == dcUpdateBoot) && !FController->AnswerOk()) FNotInstalled = true;
    });
    QObject::connect(controller, &TVexaController::OnDeviceStateChange, &FContext, [this] { Check(false); });
  }

  // Empty when no transfer was stopped before it started.
  const QString& What() const { return FWhat; }

  // What stopped an update that had started: a transfer the device did not
  // let start, an image it did not install, a device that went away, silence.
  QString UpdateStopCause() const {
    if (!FWhat.isEmpty()) return FWhat.chopped(1);
    if (FNotInstalled) return QStringLiteral("Korvan GSM III не установил образ");
    if (!FController->IsConnected()) return QStringLiteral("Korvan GSM III отключился и не вернулся");
    return QStringLiteral("Korvan GSM III не ответил вовремя");
  }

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
  bool FNotInstalled = false;  // the device answered an install command with ERROR
  QObject FContext;  // ends the connections with the watch
};
