// TVexaController: the protocol log, one time-stamped line for every command
// sent and every answer received, appended to the file the owner names.
#include "device/VexaController.h"

#include <QDateTime>
#include <QFile>

#include "common/CommonUtils.h"

// Opens the file for appending and lets it close at scope end, which creates it if absent; it only
// proves the file is writable and throws EFileError when it is not.
void TVexaController::CheckLogFile() {
  QFile file(FControllerLogFileName);
  if (!file.open(QIODevice::Append)) throw EFileError("Cannot open the protocol log " + FControllerLogFileName.toStdString());
}

void TVexaController::SetIsControllerLog(bool value) {
  GuardedCall("TVexaController.SetIsControllerLog", [&] {
    if (value == FIsControllerLog) return;
    // Logging turns on only when a file name is set: with an empty name, SetIsControllerLog(true)
    // leaves the flag false.
    FIsControllerLog = value && !FControllerLogFileName.isEmpty();
    if (FIsControllerLog) CheckLogFile();
  });
}

void TVexaController::SetControllerLogFileName(const QString& name) {
  GuardedCall("TVexaController.SetControllerLogFileName", [&] {
    if (name == FControllerLogFileName) return;
    FControllerLogFileName = name;
    // Clearing the name also switches logging off, keeping the flag consistent with the rule in
    // SetIsControllerLog.
    if (name.isEmpty())
      FIsControllerLog = false;
    else if (FIsControllerLog)
      CheckLogFile();
  });
}

void TVexaController::WriteControllerLog(const char* direction, const std::string& text) {
  GuardedCall("TVexaController.WriteControllerLog", [&] {
    const QByteArray stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    // Each line is the stamp, the direction and the text, then CRLF; the file is reopened per
    // line, and a short write counts as failure.
    QByteArray line = stamp + direction;
    line.append(text.data(), static_cast<qsizetype>(text.size()));
    line.append("\r\n");
    QFile file(FControllerLogFileName);
    if (!file.open(QIODevice::Append) || file.write(line) != line.size())
      throw EFileError("Cannot append to the protocol log " + FControllerLogFileName.toStdString());
  });
}
