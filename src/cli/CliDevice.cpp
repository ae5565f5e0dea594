// korvan-cli device commands: info, read, write, set-time, clear-storage. They
// connect like the configurator and run its device workflows; every message
// the configurator would show in a box is printed instead.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

#include "cli/CliCommand.h"
#include "cli/CliConfiguration.h"
#include "cli/CliDiff.h"
#include "cli/CliPort.h"
#include "cli/CliProgress.h"
#include "cli/CliTransferWatch.h"
#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "common/FileUtils.h"
#include "config/SettingsFile.h"
#include "config/Settings.h"
#include "config/SettingsXml.h"
#include "device/VexaController.h"
#include "workflows/ConfigurationFiles.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"
#include "workflows/ProgramPaths.h"
#include "workflows/LocalPath.h"

namespace {

// The configurator's boxes on the command line: messages are printed (errors
// to stderr) and every question is answered Yes, since the command the user
// typed is the confirmation.
class TCliMessageBoxes : public IMessageBoxes {
public:
  explicit TCliMessageBoxes(TCliProgress& progress) : Progress(progress) {}
  TMsgButton Show(const QString&, const QString& text, TMsgIcon icon, TMsgButtons buttons) override {
    if (buttons & TMsgButton::Yes) return TMsgButton::Yes;
    Progress.Close();
    QString plain = text;
    plain.remove('\r');
    if (icon == TMsgIcon::Error || icon == TMsgIcon::Warning)
      CliError(plain);
    else if (!Quiet)
      CliOut(plain);
    return TMsgButton::Ok;
  }

  // Information is not printed: a read made only to compare reports nothing
  // on stdout but the difference.
  bool Quiet = false;

private:
  TCliProgress& Progress;
};


// The transfers of the configurator's workflows as the progress line names them.
TCliTransferKind TransferKind(uint8_t command) {
  switch (command) {
    case dcUploadSettingsData: return {QStringLiteral("Запись конфигурации")};
    case dcUploadCid2EpafData: return {QStringLiteral("Запись таблиц преобразования")};
    case dcDownloadSettingsData: return {QStringLiteral("Чтение конфигурации"), static_cast<qint64>(settingsBlockSize)};
    case dcDownloadCid2EpafData: return {QStringLiteral("Чтение таблиц преобразования")};
    default: return {QStringLiteral("Передача файла")};
  }
}

// A fresh configuration: the settings tree with every default, empty tables.
bool NewConfiguration(TCliConfiguration& configuration) {
  if (BuildDefaultSettings(configuration.Settings)) return true;
  CliError(QStringLiteral("Ошибка инициализации основных параметров"));
  return false;
}

bool SaveConfiguration(const QString& file, TCliConfiguration& configuration, IMessageBoxes* messages) {
  return SaveConfigurationFiles(file, &configuration.Settings, &configuration.CidEpaf, &configuration.EpafCid,
                                &configuration.Objects, messages);
}

// One connected device session of the command line.
class TCliDeviceRun {
public:
  // The command's time bound starts here.
  explicit TCliDeviceRun(const TCliGlobalOptions& options)
      : Options(options), Progress(::isatty(STDERR_FILENO) != 0), Messages(Progress), Stop(options.TimeoutSeconds) {
    Started.start();
  }

  // Creates the controller and the session on Configuration and waits for the
  // device to be connected and checked; false (message printed) when it is
  // refused, or does not appear or answer in time.
  bool Connect(TCliConfiguration* configuration) {
    Controller = std::make_unique<TVexaController>(vexaDeviceMatch, vexaInstanceId);
    Controller->SetFixedPort(TVexaController::ResolvePortName(Options.Port, QString()));
    if (!Options.LogFile.isEmpty()) {
      Controller->SetControllerLogFileName(Options.LogFile);
      Controller->SetIsControllerLog(true);
    }
    Session = std::make_unique<TConfiguratorSession>(Controller.get(), &Messages);
    Transfers = std::make_unique<TCliTransferWatch>(Controller.get());
    // Transfer files go to a folder of this run alone: several runs (other
    // ports) and the configurator in the same program folder must not share
    // the fixed names.
    if (TempDir.isValid()) Session->SetTempFolder(TempDir.path());
    if (configuration)
      Session->SetLiveConfiguration(&configuration->Settings, &configuration->CidEpaf, &configuration->EpafCid,
                                    &configuration->Objects);
    TransferProgress = std::make_unique<TCliTransferProgress>(Controller.get(), Progress, TransferKind);

    std::optional<bool> accepted;
    QEventLoop loop;
    QObject::connect(Session.get(), &TConfiguratorSession::DeviceChecked, &loop, [&](bool ok) {
      accepted = ok;
      loop.quit();
    });
    // A wrong or missing answer during the check ends the wait at once.
    QObject::connect(Session.get(), &TConfiguratorSession::StateMessageChanged, &loop,
                     [&](const QString&, bool error) {
                       if (error) loop.quit();
                     });
    QObject::connect(&Stop, &TCliStop::Stop, &loop, &QEventLoop::quit);
    QTimer::singleShot(Options.WaitSeconds * 1000, &loop, &QEventLoop::quit);
    Controller->SetControllerMode(cmCommand);
    Controller->SetActive(true);
    loop.exec();
    if (Stop.Stopped()) return Stopped();
    if (accepted) return *accepted;
    if (Session->StateIsError())
      CliError(Session->StateMessage());
    else if (!CliReportPortOpenError(*Controller))
      CliError(QStringLiteral("Korvan GSM III не найден за %1 с").arg(Options.WaitSeconds));
    return false;
  }

  // Runs one device action to its end; true when it succeeded.
  bool Run(const std::function<bool()>& start) {
    if (Stop.Stopped()) return false;
    std::optional<bool> result;
    QEventLoop loop;
    auto connection = QObject::connect(Session.get(), &TConfiguratorSession::TaskFinished, &loop,
                                       [&](TSessionTask, bool success) {
                                         result = success;
                                         loop.quit();
                                       });
    QObject::connect(&Stop, &TCliStop::Stop, &loop, &QEventLoop::quit);
    if (!start()) {
      QObject::disconnect(connection);
      CliError(QStringLiteral("Korvan GSM III занят"));
      return false;
    }
    if (!result) loop.exec();
    QObject::disconnect(connection);
    if (!result) return Stopped();
    Progress.End();
    if (!*result && !Session->StateMessage().isEmpty() && Session->StateIsError())
      CliError(Session->StateMessage());
    else if (!*result && !Session->Connected()) {
      CliError(QString::fromUtf8("Пожалуйста, подключите Korvan GSM III к компьютеру!"));
      CliError(LostDuring());
    }
    return *result;
  }

  // The product's text after a lost device is the same whatever happened; the
  // command line adds what it saw of the transfer under way.
  QString LostDuring() const {
    if (Transfers && !Transfers->What().isEmpty()) return Transfers->What();
    return QStringLiteral("Korvan GSM III отключился во время работы команды.");
  }

  TConfiguratorSession& Sess() { return *Session; }
  IMessageBoxes* Boxes() { return &Messages; }

  // Reads the device's configuration and tables into Device (a fresh
  // configuration) without saving anything: the transfer files live in this
  // run's private folder. The session's live configuration is Device then.
  bool ReadForComparison(TCliConfiguration& device) {
    Session->SetLiveConfiguration(&device.Settings, &device.CidEpaf, &device.EpafCid, &device.Objects);
    Messages.Quiet = true;
    const bool read = Run([this] { return Session->ReadAction(); });
    Messages.Quiet = false;
    return read;
  }
  TVexaController& Ctrl() { return *Controller; }
  TCliProgress& ProgressLine() { return Progress; }
  const std::vector<TCliTransferDone>& TransfersDone() const { return TransferProgress->Done(); }
  qint64 ElapsedMs() const { return Started.elapsed(); }

private:
  // The time bound ran out or a signal came: a transfer is cancelled on the
  // line, the transfer files are deleted and the port is closed, so the
  // device is ready for the next command. Always false.
  bool Stopped() {
    Progress.End();
    if (Controller) {
      CliCancelTransfer(*Controller);
      Controller->SetActive(false);
    }
    if (Session) Session->DeleteTempFiles();
    CliError(Stop.Reason());
    return false;
  }

  TCliGlobalOptions Options;
  TCliProgress Progress;
  TCliMessageBoxes Messages;
  TCliStop Stop;
  QTemporaryDir TempDir;
  std::unique_ptr<TVexaController> Controller;
  std::unique_ptr<TConfiguratorSession> Session;
  std::unique_ptr<TCliTransferWatch> Transfers;
  std::unique_ptr<TCliTransferProgress> TransferProgress;
  QElapsedTimer Started;
};

// ---------------------------------------------------------------------------

int RunInfo(const QStringList& arguments) {
  TCliArguments cl("info", "[--json]",
                   {QStringLiteral("Печатает версию основной программы, номер объекта и можно ли конфигурировать "
                                   "устройство (код выхода 1, когда нельзя).")});
  const QCommandLineOption jsonOption("json", QStringLiteral("одна строка JSON: mainVersion, account, accepted"));
  cl.AddOption(jsonOption);
  if (auto rc = cl.Parse(arguments, 0, 0)) return *rc;
  const bool json = cl.IsSet(jsonOption);
  TCliDeviceRun run(cl.Global());
  const bool accepted = run.Connect(nullptr);
  const auto& session = run.Sess();
  if (!accepted && !session.Refused()) return cliFailed;
  const QString version = FromCp1251(session.SoftVersion());
  if (json) {
    QJsonObject o;
    o["mainVersion"] = version;
    o["account"] = session.Account();
    o["accepted"] = accepted;
    CliOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
  } else {
    CliOut(QStringLiteral("Версия основной программы: %1").arg(version));
    CliOut(QStringLiteral("Номер объекта: %1").arg(session.Account()));
    CliOut(accepted ? QStringLiteral("Конфигурирование возможно") : QStringLiteral("Конфигурирование невозможно"));
  }
  return accepted ? cliOk : cliFailed;
}

int RunRead(const QStringList& arguments) {
  TCliArguments cl("read", "ФАЙЛ.KorvanCnf",
                   {QStringLiteral("Читает конфигурацию и таблицы преобразования из устройства в ФАЙЛ.KorvanCnf "
                                   "и ФАЙЛ.KorvanCid.")});
  if (auto rc = cl.Parse(arguments, 1, 1)) return *rc;
  const QString file = cl.Plain().first();
  if (const QString clash = ConfigurationNameClash(file); !clash.isEmpty()) return cl.UsageError(clash);
  TCliConfiguration configuration;
  if (!NewConfiguration(configuration)) return cliFailed;
  // The tables already beside FILE are the current tables: a table the device
  // does not hold keeps them, as the configurator keeps its live ones.
  const QString companion = CompanionFileName(file);
  if (QFileInfo(companion).isFile())
    LoadCidEpafFromCmlFile(LocalPath(companion), &configuration.CidEpaf, &configuration.Objects, &configuration.EpafCid);
  TCliDeviceRun run(cl.Global());
  if (!run.Connect(&configuration)) return cliFailed;
  bool tablesRead = false;
  for (auto changed : {&TConfiguratorSession::CidEpafChanged, &TConfiguratorSession::EpafCidChanged})
    QObject::connect(&run.Sess(), changed, [&] { tablesRead = true; });
  if (!run.Run([&] { return run.Sess().ReadAction(); })) return cliFailed;
  if (tablesRead) return SaveConfiguration(file, configuration, run.Boxes()) ? cliOk : cliFailed;
  // The device holds no tables: the companion stays as it is (or absent).
  if (!SaveConfigurationSettings(file, &configuration.Settings, run.Boxes())) return cliFailed;
  CliError(QFileInfo::exists(companion)
               ? QStringLiteral("Таблицы преобразования в устройстве отсутствуют: файл %1 оставлен без изменений.")
                     .arg(companion)
               : QStringLiteral("Таблицы преобразования в устройстве отсутствуют: файл %1 не создан.").arg(companion));
  return cliOk;
}

// The files a configuration would be saved as, read back as bytes.
struct TSavedFiles {
  TByteArray Block;
  TByteArray Tables;
};

bool SavedFilesOf(TCliConfiguration& configuration, IMessageBoxes* messages, TSavedFiles& files) {
  QTemporaryDir dir;
  if (!dir.isValid()) return false;
  const QString name = dir.filePath("verify.KorvanCnf");
  if (!SaveConfiguration(name, configuration, messages)) return false;
  return ReadFileBytes(LocalPath(name), files.Block) && ReadFileBytes(LocalPath(CompanionFileName(name)), files.Tables);
}

// The default tables of the program folder (of an installed copy: its data
// folder) as the live tables, the way the configurator starts; false after
// the message.
bool LoadDefaultTables(TCliConfiguration& configuration) {
  const QString name = ProgramDataPath(ProgramFolderPath(), defaultTablesFileName);
  if (!QFileInfo(name).isFile()) {
    CliError(QString::fromUtf8(CodesMessage::MissingDefaultTables));
    return false;
  }
  if (!LoadCidEpafFromCmlFile(LocalPath(name), &configuration.CidEpaf, &configuration.Objects, &configuration.EpafCid)) {
    CliError(QString::fromUtf8(CodesMessage::DefaultTablesLoadError));
    return false;
  }
  return true;
}

// Opens FILE and its companion for a write. The configurator keeps its live
// tables where the companion has none; the command line has no live tables,
// so a companion that is missing, cut short or without a table stops the
// write, unless the user asked for the default tables in their place.
bool OpenForWrite(const QString& file, TCliConfiguration& configuration, bool defaultTables, IMessageBoxes* boxes) {
  const QString companion = CompanionFileName(file);
  const QString useDefaults = QStringLiteral("Ничего не записано в Korvan GSM III. Чтобы записать вместо них таблицы "
                                             "по умолчанию, укажите --default-tables.");
  if (defaultTables) {
    if (!LoadDefaultTables(configuration)) return false;
    if (!QFileInfo::exists(companion)) return OpenConfigurationSettings(file, &configuration.Settings, boxes);
  }
  if (!OpenConfigurationFiles(file, &configuration.Settings, &configuration.CidEpaf, &configuration.EpafCid,
                              &configuration.Objects, boxes)) {
    if (!defaultTables && QFileInfo::exists(file) && !QFileInfo::exists(companion)) CliError(useDefaults);
    return false;
  }
  if (defaultTables) return true;
  TByteArray image;
  if (!ReadFileBytes(LocalPath(companion), image) || !CidEpaf_ImageIsComplete(image)) {
    CliError(QStringLiteral("Файл преобразования CID <-> EPAF (%1) обрезан: таблицы в нём неполные.").arg(companion));
    CliError(useDefaults);
    return false;
  }
  if (configuration.CidEpaf.GetCount() == 0 || configuration.EpafCid.Count() == 0) {
    CliError(QStringLiteral("В файле преобразования CID <-> EPAF (%1) нет таблицы для записи.").arg(companion));
    CliError(useDefaults);
    return false;
  }
  return true;
}

// What a write of Written would change in the device holding Device.
TCliDifference Compare(const TCliConfiguration& device, const TCliConfiguration& written) {
  return {DiffSettings(device.Settings, written.Settings),
          DiffTables({device.CidEpaf, device.EpafCid, device.Objects},
                     {written.CidEpaf, written.EpafCid, written.Objects})};
}

// The closing line of a write: what went into the device and how long it took.
QString WriteSummary(const QString& file, const std::vector<TCliTransferDone>& transfers, qint64 ms) {
  QStringList parts;
  for (const TCliTransferDone& t : transfers) {
    if (t.Command == dcUploadSettingsData)
      parts << QStringLiteral("конфигурация из %1 (%2 байт)").arg(file).arg(t.Bytes);
    else if (t.Command == dcUploadCid2EpafData)
      parts << QStringLiteral("таблицы преобразования из %1 (%2 байт)").arg(CompanionFileName(file)).arg(t.Bytes);
  }
  return QStringLiteral("Записано в Korvan GSM III за %1: %2").arg(CliSeconds(ms), parts.join(QStringLiteral(", ")));
}

int RunWrite(const QStringList& arguments) {
  TCliArguments cl("write", "ФАЙЛ.KorvanCnf [--verify] [--default-tables] [--dry-run] [--show-changes]",
                   {QStringLiteral("Записывает конфигурацию и таблицы из ФАЙЛ.KorvanCnf и ФАЙЛ.KorvanCid в устройство "
                                   "и ждёт, пока устройство её применит."),
                    QStringLiteral("Различия печатаются как у diff ФАЙЛ --device: где, ключ, в устройстве, в файле.")});
  const QCommandLineOption verifyOption(
      "verify", QStringLiteral("затем прочитать конфигурацию и таблицы обратно и сравнить с записанными"));
  const QCommandLineOption defaultTablesOption(
      "default-tables", QStringLiteral("таблицы по умолчанию вместо отсутствующих или пустых в ФАЙЛ.KorvanCid"));
  const QCommandLineOption dryRunOption(
      "dry-run", QStringLiteral("проверить файлы, прочитать устройство и напечатать, что изменит запись; в "
                                "устройство ничего не записывается"));
  const QCommandLineOption showChangesOption(
      "show-changes", QStringLiteral("перед записью прочитать устройство и напечатать, что изменит запись"));
  for (const auto& option : {verifyOption, defaultTablesOption, dryRunOption, showChangesOption}) cl.AddOption(option);
  if (auto rc = cl.Parse(arguments, 1, 1)) return *rc;
  const bool verify = cl.IsSet(verifyOption);
  const bool defaultTables = cl.IsSet(defaultTablesOption);
  const bool dryRun = cl.IsSet(dryRunOption);
  if (dryRun && verify) return cl.UsageError(QStringLiteral("--dry-run ничего не записывает: --verify с ним не указывается"));
  const QString file = cl.Plain().first();
  TCliConfiguration configuration;
  if (!NewConfiguration(configuration)) return cliFailed;
  TCliDeviceRun run(cl.Global());
  CliWarnIfNotConfigurationBlock(file);
  if (!OpenForWrite(file, configuration, defaultTables, run.Boxes())) return cliFailed;
  if (!run.Connect(&configuration)) return cliFailed;
  if (dryRun || cl.IsSet(showChangesOption)) {
    TCliConfiguration device;
    if (!NewConfiguration(device) || !run.ReadForComparison(device)) {
      CliError(QStringLiteral("Конфигурация Korvan GSM III не прочитана: в устройство ничего не записано."));
      return cliFailed;
    }
    const TCliDifference difference = Compare(device, configuration);
    CliOut(difference.Empty()
               ? QStringLiteral("Конфигурация и таблицы в Korvan GSM III совпадают с записываемыми.")
               : QStringLiteral("Запись изменит в Korvan GSM III (где, ключ, в устройстве, в файле):"));
    CliPrintDifference(difference, false, QString(), QString());
    if (dryRun) {
      CliOut(QStringLiteral("Пробный запуск: в Korvan GSM III ничего не записано."));
      return cliOk;
    }
    run.Sess().SetLiveConfiguration(&configuration.Settings, &configuration.CidEpaf, &configuration.EpafCid,
                                    &configuration.Objects);
  }
  if (!run.Run([&] { return run.Sess().WriteAction(); })) return cliFailed;
  CliOut(WriteSummary(file, run.TransfersDone(), run.ElapsedMs()));
  if (!verify) return cliOk;

  TSavedFiles sent;
  if (!SavedFilesOf(configuration, run.Boxes(), sent)) return cliFailed;
  TCliConfiguration readBack;
  if (!NewConfiguration(readBack)) return cliFailed;
  run.Sess().SetLiveConfiguration(&readBack.Settings, &readBack.CidEpaf, &readBack.EpafCid, &readBack.Objects);
  if (!run.Run([&] { return run.Sess().ReadAction(); })) return cliFailed;
  TSavedFiles received;
  if (!SavedFilesOf(readBack, run.Boxes(), received)) return cliFailed;
  bool same = true;
  if (sent.Block != received.Block) {
    CliError(QStringLiteral("Проверка: конфигурация в устройстве отличается от записанной"));
    same = false;
  }
  if (sent.Tables != received.Tables) {
    CliError(QStringLiteral("Проверка: таблицы преобразования в устройстве отличаются от записанных"));
    same = false;
  }
  if (same) CliOut(QStringLiteral("Проверка: конфигурация и таблицы в устройстве совпадают с записанными"));
  return same ? cliOk : cliFailed;
}

}  // namespace

bool CliNewConfiguration(TCliConfiguration& configuration) { return NewConfiguration(configuration); }

bool CliOpenForWrite(const QString& file, TCliConfiguration& configuration, bool defaultTables,
                     IMessageBoxes* boxes) {
  return OpenForWrite(file, configuration, defaultTables, boxes);
}

int CliDiffWithDevice(const TCliGlobalOptions& options, const QString& file, bool json) {
  TCliConfiguration configuration, device;
  if (!NewConfiguration(configuration) || !NewConfiguration(device)) return cliUsage;
  TCliDeviceRun run(options);
  CliWarnIfNotConfigurationBlock(file);
  if (!OpenConfigurationFiles(file, &configuration.Settings, &configuration.CidEpaf, &configuration.EpafCid,
                              &configuration.Objects, run.Boxes()))
    return cliUsage;
  if (!run.Connect(nullptr) || !run.ReadForComparison(device)) {
    CliError(QStringLiteral("Сравнение с Korvan GSM III не выполнено: конфигурация устройства не прочитана."));
    return cliUsage;
  }
  const TCliDifference difference = Compare(device, configuration);
  CliPrintDifference(difference, json, QStringLiteral("device"), QFileInfo(file).absoluteFilePath());
  return difference.Empty() ? cliOk : cliFailed;
}

namespace {

// Runs one action that needs no configuration; one whose device reports its
// progress in percent shows it under ProgressLabel.
int RunSimple(const QStringList& arguments, const char* command, const QString& description,
              bool (TConfiguratorSession::*action)(), const QString& progressLabel = QString()) {
  TCliArguments cl(command, QString(), {description});
  if (auto rc = cl.Parse(arguments, 0, 0)) return *rc;
  TCliDeviceRun run(cl.Global());
  if (!run.Connect(nullptr)) return cliFailed;
  if (!progressLabel.isEmpty())
    QObject::connect(&run.Sess(), &TConfiguratorSession::ProgressChanged, [&](qint64 position, qint64, bool visible) {
      if (!visible) return;
      if (!run.ProgressLine().Active()) run.ProgressLine().Begin(progressLabel, 100, false);
      run.ProgressLine().Update(position);
    });
  return run.Run([&] { return (run.Sess().*action)(); }) ? cliOk : cliFailed;
}

int RunSetTime(const QStringList& args) {
  return RunSimple(args, "set-time", QStringLiteral("Устанавливает часы устройства по часам компьютера."),
                   &TConfiguratorSession::SetDateTimeAction);
}

int RunClearStorage(const QStringList& args) {
  return RunSimple(args, "clear-storage", QStringLiteral("Удаляет все события из хранилища устройства."),
                   &TConfiguratorSession::StorageFormatAction, QStringLiteral("Очистка хранилища"));
}

}  // namespace

static TCliCommandRegistrar regInfo{TCliCommand{"info", "версия, номер объекта и пригодность подключённого устройства", RunInfo}};
static TCliCommandRegistrar regWrite{TCliCommand{"write", "записывает конфигурацию и таблицы из файла в устройство", RunWrite}};
static TCliCommandRegistrar regSetTime{TCliCommand{"set-time", "устанавливает часы устройства по компьютеру", RunSetTime}};
static TCliCommandRegistrar regClear{TCliCommand{"clear-storage", "удаляет все события из хранилища устройства", RunClearStorage}};
static TCliCommandRegistrar regRead{TCliCommand{"read", "читает конфигурацию и таблицы из устройства в файл", RunRead}};
