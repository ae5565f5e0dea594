/*
 * Reads firmware image files and judges them for installing. A file's version comes from its
 * version block, while its kind (bootloader or main program) comes only from its size compared
 * with cliBootImageMaxSize. CliCheckUpdateImages ties these together: it explains any unusable
 * file, prints a summary of each image and refuses a size that does not fit its option unless
 * --force is given. CliUpdaterIni turns the chosen paths into the absolute paths the updater
 * settings hold.
 */
#include "cli/CliFirmwareImage.h"

#include <QFile>
#include <QFileInfo>

#include "cli/CliCommand.h"
#include "common/CommonUtils.h"
#include "common/FileUtils.h"
#include "workflows/UpdaterTexts.h"

// Size is set only once the bytes have been read, so a missing, non-regular or unreadable file
// keeps the default Size and an empty Version. CliExplainUnusableImage tells that case apart by a
// Size below zero.
TCliImage CliReadImage(const QString& file) {
  TCliImage image;
  image.File = file;
  TByteArray bytes;
  if (!QFileInfo(file).isFile() || !ReadFileBytes(QFile::encodeName(file).toStdString(), bytes)) return image;
  image.Size = static_cast<qint64>(bytes.size());
  try {
    image.Version = QString::fromStdString(SoftVersionOfImage(bytes));
  } catch (const EFormatError&) {
    // Too short, or the block lies outside the file: not an image.
  }
  return image;
}

// A size at or below the limit counts as a bootloader, even 0 bytes; one byte over the limit
// counts as the main program.
TCliImageKind CliImageKindBySize(qint64 size) {
  return size <= cliBootImageMaxSize ? TCliImageKind::Boot : TCliImageKind::Main;
}

QString CliImageKindName(TCliImageKind kind) {
  return kind == TCliImageKind::Boot ? QStringLiteral("загрузчик") : QStringLiteral("основная программа");
}

// Returns false for any image that has a version. Otherwise it prints the default file name's
// message, then the cause: the file is missing, it is unreadable or not a regular file, or it was
// read but has no version block.
bool CliExplainUnusableImage(const TCliImage& image, const QString& defaultName) {
  if (!image.Version.isEmpty()) return false;
  CliError(UpdaterText::FileMissing.arg(defaultName));
  const QFileInfo info(image.File);
  if (!info.exists()) {
    // The product's message names the file already when it is the one given.
    if (info.fileName() != defaultName) CliError(QStringLiteral("Файл %1 не найден.").arg(image.File));
  }
  else if (image.Size < 0)
    CliError(info.isFile() ? QStringLiteral("Файл %1 не читается.").arg(image.File)
                           : QStringLiteral("%1 не файл.").arg(image.File));
  else
    CliError(QStringLiteral("Файл %1 есть, но в нём нет блока версии: это не образ программного обеспечения "
                            "Korvan GSM III.")
                 .arg(image.File));
  return true;
}

QString CliImageSummary(const TCliImage& image) {
  return QStringLiteral("версия %1, %2 байт, по размеру %3")
      .arg(image.Version)
      .arg(image.Size)
      .arg(CliImageKindName(CliImageKindBySize(image.Size)));
}

QJsonObject CliImageJson(const TCliImage& image) {
  QJsonObject o;
  o["file"] = image.File;
  o["version"] = image.Version;
  o["size"] = image.Size;
  o["kind"] = CliImageKindBySize(image.Size) == TCliImageKind::Boot ? QStringLiteral("boot") : QStringLiteral("main");
  return o;
}

// Returns an empty string when the size fits the requested kind. Otherwise the message gives the
// file, its size and the limit.
QString CliImageKindMismatch(const TCliImage& image, TCliImageKind kind) {
  if (CliImageKindBySize(image.Size) == kind) return QString();
  const QString text =
      kind == TCliImageKind::Boot
          ? QStringLiteral("Образ %1 (%2 байт) не может быть загрузчиком (--boot): загрузчик не больше %3 байт.")
          : QStringLiteral("Образ %1 (%2 байт) не может быть основной программой (--main): основная программа "
                           "больше %3 байт.");
  return text.arg(image.File).arg(image.Size).arg(cliBootImageMaxSize) +
         QStringLiteral(" Не перепутаны ли --main и --boot?");
}

// With ||, the bootloader is not explained when the main image already fails, and cliFailed is
// returned. Both kind mismatches are reported before refusing. With force they are only warnings
// and nullopt lets the caller go on; without it the result is cliUsage.
std::optional<int> CliCheckUpdateImages(const TCliUpdateImages& images, bool force,
                                        const std::function<void(const QString&)>& say) {
  if (CliExplainUnusableImage(images.Main, UpdaterText::MainBinFileName) ||
      CliExplainUnusableImage(images.Boot, UpdaterText::BootBinFileName))
    return cliFailed;
  say(QStringLiteral("Основная программа (--main): %1: %2").arg(images.Main.File, CliImageSummary(images.Main)));
  say(QStringLiteral("Загрузчик (--boot): %1: %2").arg(images.Boot.File, CliImageSummary(images.Boot)));
  bool refused = false;
  for (const QString& why : {CliImageKindMismatch(images.Main, TCliImageKind::Main),
                             CliImageKindMismatch(images.Boot, TCliImageKind::Boot)}) {
    if (why.isEmpty()) continue;
    CliError(force ? QStringLiteral("Внимание: %1 Устанавливается по --force.").arg(why)
                   : why + QStringLiteral(" Ничего не установлено; --force устанавливает всё равно."));
    refused = refused || !force;
  }
  if (refused) return cliUsage;
  return std::nullopt;
}

// The program and ini folders are both the main image's directory. Relative paths resolve against
// the current directory, and an empty log name stays empty.
TUpdaterIni CliUpdaterIni(const QString& mainFile, const QString& bootFile, const QString& logFile) {
  TUpdaterIni ini;
  ini.ProgramFolder = QFileInfo(mainFile).absolutePath();
  ini.IniFolder = ini.ProgramFolder;
  ini.MainBinFile = QFileInfo(mainFile).absoluteFilePath();
  ini.BootBinFile = QFileInfo(bootFile).absoluteFilePath();
  ini.ControllerLogFileName = logFile.isEmpty() ? QString() : QFileInfo(logFile).absoluteFilePath();
  return ini;
}
