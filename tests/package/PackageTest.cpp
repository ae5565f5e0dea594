// The Debian package as an installer gets it. package_build made it with cpack
// and unpacked it into KORVAN_PACKAGE_DIR/root; these tests read its control
// fields and files and run its programs from there, with their own home
// folder and a working folder elsewhere, so nothing of the source or build
// tree can stand in for what the package lacks.
#include <fcntl.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <map>

#include "FirmwareImageFixture.h"
#include "device/PortWatcher.h"
#include "device/VexaController.h"

namespace {

// Both paths come from compile definitions; package_build unpacked the package under root.
const QString packageDir = QStringLiteral(KORVAN_PACKAGE_DIR);
const QString sourceDir = QStringLiteral(KORVAN_SOURCE_DIR);
const QString packageRoot = packageDir + QStringLiteral("/root");

// Relative to packageRoot, like every key of installedFiles.
const QString tablesFile = QStringLiteral("usr/share/korvan-gsm3/KorvanGsm3Config.KorvanCid");
const QString udevRule = QStringLiteral("usr/lib/udev/rules.d/70-korvan-gsm3.rules");

// Every file the package installs, with the source it is a copy of (empty: a
// program, or a file the build makes).
const std::map<QString, QString> installedFiles = {
    {"usr/bin/KorvanGsm3Config", ""},
    {"usr/bin/KorvanGsm3Updater", ""},
    {"usr/bin/korvan-cli", ""},
    {"usr/bin/korvan-devsim", ""},
    {tablesFile, "data/KorvanGsm3Config.KorvanCid"},
    {"usr/share/applications/KorvanGsm3Config.desktop", "packaging/KorvanGsm3Config.desktop"},
    {"usr/share/applications/KorvanGsm3Updater.desktop", "packaging/KorvanGsm3Updater.desktop"},
    {"usr/share/icons/hicolor/scalable/apps/korvan-gsm3-config.svg", "packaging/korvan-gsm3-config.svg"},
    {"usr/share/icons/hicolor/scalable/apps/korvan-gsm3-updater.svg", "packaging/korvan-gsm3-updater.svg"},
    {"usr/share/mime/packages/korvan-gsm3.xml", "packaging/korvan-gsm3.xml"},
    {udevRule, "packaging/70-korvan-gsm3.rules"},
    {"usr/share/man/man1/korvan-cli.1.gz", ""},
    {"usr/share/man/man1/korvan-devsim.1.gz", ""},
    {"usr/share/man/man1/KorvanGsm3Config.1.gz", ""},
    {"usr/share/man/man1/KorvanGsm3Updater.1.gz", ""},
    {"usr/share/man/ru/man1/korvan-cli.1.gz", ""},
    {"usr/share/man/ru/man1/KorvanGsm3Config.1.gz", ""},
    {"usr/share/man/ru/man1/KorvanGsm3Updater.1.gz", ""},
    {"usr/share/bash-completion/completions/korvan-cli", "packaging/korvan-cli.bash"},
    {"usr/share/doc/korvan-gsm3/copyright", "packaging/copyright"},
    {"usr/share/doc/korvan-gsm3/changelog.gz", ""},
    {"usr/share/lintian/overrides/korvan-gsm3", "packaging/lintian-overrides"},
};

// The manual pages: English in man1 (what man shows without a page in the
// reader's language), Russian in man/ru/man1.
const QString manEnglish = QStringLiteral("usr/share/man/man1/");
const QString manRussian = QStringLiteral("usr/share/man/ru/man1/");

// Returns an empty array when the file cannot be opened, so callers see it as an empty file.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Decodes as UTF-8, which the Russian texts in help output and pages need.
QString ReadText(const QString& path) { return QString::fromUtf8(ReadFile(path)); }

// The regular files under Folder, as paths relative to it.
QSet<QString> FilesUnder(const QString& folder) {
  QSet<QString> files;
  // Hidden and System also list dot files and special files, so they take part in the exact
  // comparison with the installed list. Paths become relative: root/usr/bin/korvan-cli becomes
  // usr/bin/korvan-cli, matching installedFiles' keys.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files.insert(QDir(folder).relativeFilePath(it.next()));
  return files;
}

// Just the keys of installedFiles, for comparison with FilesUnder.
QSet<QString> InstalledFileSet() {
  QSet<QString> files;
  for (const auto& [path, source] : installedFiles) files.insert(path);
  return files;
}

struct TRun {
  // Stays -1 when the program timed out or did not exit normally, for example when a signal ended
  // it.
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// Runs Program with a home folder and a working folder of the test's own,
// offscreen, with no device (a fixed port that does not exist).
TRun RunProgram(const QString& program, const QStringList& args, const QString& home,
                const QStringList& extraEnvironment = {}, int timeoutMs = 30000) {
  // Starts from the caller's environment and overrides only what would let the run reach the
  // user's own files or a real device.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  // With XDG_CONFIG_HOME removed, settings go under HOME/.config, which is where the desktop test
  // looks for the INI file.
  env.remove("XDG_CONFIG_HOME");
  env.insert("XDG_RUNTIME_DIR", home);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KORVAN_PORT", home + "/no-device");
  // Each entry is split at its first '=', so "A=b=c" sets A to "b=c".
  for (const QString& pair : extraEnvironment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
  QDir().mkpath(home + "/work");
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(home + "/work");
  process.start(program, args);
  TRun run;
  // On timeout the process is killed and waited for, and ExitCode keeps -1. Err then begins with
  // the timeout note, followed by whatever the program wrote to stderr.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    run.Err = QStringLiteral("did not finish within %1 ms; ").arg(timeoutMs);
  } else if (process.exitStatus() == QProcess::NormalExit) {
    run.ExitCode = process.exitCode();
  }
  // Output is read after the process has ended, from what QProcess buffered.
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err += QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Copies the unpacked package into Target, for a test that changes what it holds.
bool CopyRoot(const QString& target) {
  QProcess cp;
  // "root/." copies the folder's contents, hidden files included, into Target. The -a option keeps
  // file modes, so the programs stay executable.
  cp.start("cp", {"-a", packageRoot + "/.", target});
  return cp.waitForFinished(30000) && cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0;
}

// Reads control.txt in the package directory as Debian control fields, name to value.
QMap<QString, QString> ControlFields() {
  QMap<QString, QString> fields;
  QString key;
  for (const QString& line : ReadText(packageDir + "/control.txt").split('\n')) {
    // A line starting with a space continues the previous field. The space is dropped and the text
    // is appended after a newline, so "Description: a" followed by " b" gives "a\nb".
    if (line.startsWith(' ') && !key.isEmpty()) {
      fields[key] += '\n' + line.mid(1);
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
      key = line.left(colon);
      fields[key] = line.mid(colon + 1).trimmed();
    }
  }
  return fields;
}

// key=value lines of a desktop entry's main group.
QMap<QString, QString> DesktopKeys(const QString& path) {
  QMap<QString, QString> keys;
  // Each line is split at its first '=', so values may contain '='. Lines starting with '#' are
  // skipped.
  for (const QString& line : ReadText(path).split('\n'))
    if (const qsizetype eq = line.indexOf('='); eq > 0 && !line.startsWith('#')) keys[line.left(eq)] = line.mid(eq + 1);
  return keys;
}

// The file types the MIME definition declares: type -> glob patterns, and the
// types with a Russian comment.
struct TMimeTypes {
  std::map<QString, QStringList> Globs;
  QSet<QString> RussianComment;
};

TMimeTypes MimeTypes(const QString& path) {
  TMimeTypes types;
  QXmlStreamReader xml(ReadFile(path));
  QString type;
  while (!xml.atEnd()) {
    // Only start elements matter. The current type is the last mime-type element opened, and the
    // globs and Russian comments that follow are attributed to it.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("mime-type")) {
      type = xml.attributes().value("type").toString();
      // Creates an entry even for a type without globs, so such a type still counts as defined.
      types.Globs[type];
    } else if (xml.name() == QLatin1String("glob")) {
      types.Globs[type] << xml.attributes().value("pattern").toString();
    } else if (xml.name() == QLatin1String("comment") && xml.attributes().value("xml:lang") == QLatin1String("ru")) {
      types.RussianComment.insert(type);
    }
  }
  // A parse error fails the calling test; the types read up to that point are still returned.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return types;
}

// A manual page as man shows its source: gzip-compressed roff, where "\-" is a hyphen.
QString ManPageText(const QString& path) {
  QProcess gzip;
  // Waits at most ten seconds; a page gzip cannot read gives an empty text.
  gzip.start("gzip", {"-dc", path});
  gzip.waitForFinished(10000);
  // With "\-" replaced, options written in roff as \-\-port can be found as plain "--port".
  return QString::fromUtf8(gzip.readAllStandardOutput()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

// The options (--name, -h) a --help text names.
QSet<QString> OptionsIn(const QString& help) {
  QSet<QString> options;
  // The look-behind rejects matches inside words or after a further dash, so "a--b" yields
  // nothing, while "--wait-next" is taken whole. -h is the only short option collected.
  static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--[a-z][a-z0-9-]*|-h)\\b"));
  for (auto it = option.globalMatch(help); it.hasNext();) options.insert(it.next().captured(1));
  return options;
}

// korvan-cli's commands (from its --help), every option their --help names,
// and the commands that work with the device ("fleet write" for fleet's
// own commands) with the default of their --wait.
struct TCliWords {
  QStringList Commands;
  QSet<QString> Options;
  std::map<QString, QString> DeviceCommandWaits;
};

// Adds the device commands of a command's --help (one usage block each) to Waits.
void AddDeviceCommandWaits(const QString& help, std::map<QString, QString>& waits) {
  // Each usage line starts a block that runs to the next usage line. Its command words are lower
  // case, so "Использование: korvan-cli fleet write FILE" yields "fleet write", stopping at the
  // upper-case argument.
  static const QRegularExpression usage(QStringLiteral("^Использование: korvan-cli ((?:[a-z][a-z-]* ?)+)"),
                                        QRegularExpression::MultilineOption);
  // The default is the number after "по умолчанию" on the indented --wait line.
  static const QRegularExpression wait(QStringLiteral("^  --wait SECONDS .*по умолчанию (\\d+)"),
                                       QRegularExpression::MultilineOption);
  QList<QRegularExpressionMatch> starts;
  for (auto it = usage.globalMatch(help); it.hasNext();) starts << it.next();
  for (qsizetype i = 0; i < starts.size(); ++i) {
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1].capturedStart() : help.size();
    const QString block = help.mid(starts[i].capturedStart(), end - starts[i].capturedStart());
    // A block counts as a device command only when it has both a --wait default and a --port
    // option line.
    if (const auto m = wait.match(block); m.hasMatch() && block.contains(QStringLiteral("\n  --port ")))
      waits[starts[i].captured(1).trimmed()] = m.captured(1);
  }
}

TCliWords CliWords(const QString& home) {
  const QString cli = packageRoot + "/usr/bin/korvan-cli";
  const TRun help = RunProgram(cli, {"--help"}, home);
  EXPECT_EQ(help.ExitCode, 0) << help.Err.toStdString();
  TCliWords words;
  // Command lines are indented by two spaces and followed by a space; option lines start with '-'
  // and do not match.
  static const QRegularExpression commandLine(QStringLiteral("^  ([a-z][a-z-]*) "));
  for (const QString& line : help.Out.split('\n'))
    if (const auto m = commandLine.match(line); m.hasMatch()) words.Commands << m.captured(1);
  words.Options = OptionsIn(help.Out);
  // Each command's own --help adds its options and its device commands, so fleet's subcommands are
  // found in fleet's help.
  for (const QString& command : words.Commands) {
    const TRun commandHelp = RunProgram(cli, {command, "--help"}, home);
    EXPECT_EQ(commandHelp.ExitCode, 0) << command.toStdString() << ": " << commandHelp.Err.toStdString();
    words.Options.unite(OptionsIn(commandHelp.Out));
    AddDeviceCommandWaits(commandHelp.Out, words.DeviceCommandWaits);
  }
  return words;
}

class PackageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Every test needs the unpacked package; without it the test stops here, naming the missing
    // folder.
    ASSERT_TRUE(QFileInfo(packageRoot).isDir()) << "package_build did not leave " << packageRoot.toStdString();
    ASSERT_TRUE(Home.isValid());
  }
  QString HomePath() const { return Home.path(); }

  // A fresh temporary home for each test, removed together with the fixture.
  QTemporaryDir Home;
};

TEST_F(PackageTest, ControlFieldsCarryVersionDescriptionAndLibraryDependencies) {
  const QMap<QString, QString> fields = ControlFields();
  EXPECT_EQ(fields.value("Package"), "korvan-gsm3");
  EXPECT_EQ(fields.value("Version"), KORVAN_PROJECT_VERSION);
  EXPECT_EQ(fields.value("Section"), "electronics");
  EXPECT_FALSE(fields.value("Maintainer").isEmpty());
  EXPECT_TRUE(fields.value("Description").startsWith("service software of the Korvan GSM III"));
  EXPECT_TRUE(fields.value("Description").contains("/dev/korvan-gsm3"));
  // The libraries come from dpkg-shlibdeps; the platform plugins and the
  // toolkit's Russian texts (the file dialogs) are named by hand.
  const QStringList depends = fields.value("Depends").split(QRegularExpression(",\\s*"));
  for (const char* package : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6",
                              "libudev1", "libpugixml1v5", "zlib1g", "qt6-qpa-plugins", "qt6-translations-l10n"}) {
    // Entries are compared by their first word, so an entry followed by a parenthesised version
    // still matches its package name.
    const bool found = std::any_of(depends.begin(), depends.end(), [&](const QString& d) {
      return d.section(' ', 0, 0) == QLatin1String(package);
    });
    EXPECT_TRUE(found) << package << " missing from Depends: " << fields.value("Depends").toStdString();
  }
}

TEST_F(PackageTest, InstallsExactlyTheProductFilesAsInTheSource) {
  // Exact equality, so an extra file in the package fails just as a missing one does.
  EXPECT_EQ(FilesUnder(packageRoot), InstalledFileSet());
  for (const auto& [path, source] : installedFiles) {
    SCOPED_TRACE(path.toStdString());
    const QFileInfo installed(packageRoot + '/' + path);
    EXPECT_GT(installed.size(), 0);
    // Only the programs under usr/bin must be executable.
    if (path.startsWith("usr/bin/")) {
      EXPECT_TRUE(installed.isExecutable());
    }
    // Copies of source files must be byte-identical to them; an empty source marks a built file,
    // which is only checked for being non-empty.
    if (!source.isEmpty()) {
      EXPECT_EQ(ReadFile(installed.filePath()), ReadFile(sourceDir + '/' + source));
    }
  }
}

TEST_F(PackageTest, DesktopEntriesValidateAndOpenConfigurationsInTheConfigurator) {
  const TMimeTypes mime = MimeTypes(packageRoot + "/usr/share/mime/packages/korvan-gsm3.xml");
  struct TCase {
    const char* File;
    const char* Exec;
    const char* MimeType;  // empty: none
  };
  const TCase cases[] = {
      {"KorvanGsm3Config.desktop", "KorvanGsm3Config %f", "application/x-korvan-cnf;"},
      {"KorvanGsm3Updater.desktop", "KorvanGsm3Updater", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const QString path = packageRoot + "/usr/share/applications/" + c.File;
    QProcess validate;
    validate.start("desktop-file-validate", {path});
    // The validator must exit with 0 and print nothing at all, not even warnings, on stdout or
    // stderr.
    ASSERT_TRUE(validate.waitForFinished(10000)) << "desktop-file-validate did not run (desktop-file-utils)";
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll() + validate.readAllStandardError(), QByteArray());

    const QMap<QString, QString> keys = DesktopKeys(path);
    EXPECT_EQ(keys.value("Exec"), c.Exec);
    EXPECT_EQ(keys.value("MimeType"), c.MimeType);
    for (const char* key : {"Name", "Name[ru]", "Comment", "Comment[ru]"}) {
      EXPECT_FALSE(keys.value(key).isEmpty()) << key;
    }
    EXPECT_NE(keys.value("Name"), keys.value("Name[ru]"));
    // The Icon key names a file, without its extension, in the package's scalable icons folder.
    const QString icon = packageRoot + "/usr/share/icons/hicolor/scalable/apps/" + keys.value("Icon") + ".svg";
    EXPECT_TRUE(QFileInfo::exists(icon)) << icon.toStdString();
    // Every MIME type an entry declares must be one that the package's own definition provides.
    for (const QString& type : keys.value("MimeType").split(';', Qt::SkipEmptyParts))
      EXPECT_TRUE(mime.Globs.count(type)) << type.toStdString() << " is not defined by the package";
  }
}

TEST_F(PackageTest, FileTypesCoverConfigurationsAndConversionTables) {
  const TMimeTypes mime = MimeTypes(packageRoot + "/usr/share/mime/packages/korvan-gsm3.xml");
  const std::map<QString, QStringList> expected = {
      {"application/x-korvan-cnf", {"*.KorvanCnf"}},
      {"application/x-korvan-cid", {"*.KorvanCid"}},
  };
  // Exact equality rejects extra types and extra patterns as well as missing ones.
  EXPECT_EQ(mime.Globs, expected);
  for (const auto& [type, globs] : expected) EXPECT_TRUE(mime.RussianComment.contains(type)) << type.toStdString();
}

TEST_F(PackageTest, InstalledCliMakesAndShowsAConfigurationWithTheInstalledTables) {
  const QString cli = packageRoot + "/usr/bin/korvan-cli";
  const QString file = HomePath() + "/files/object.KorvanCnf";
  QDir().mkpath(HomePath() + "/files");

  // Making a configuration writes a 4096-byte file and, beside it under the same base name, a copy
  // of the installed tables.
  const TRun made = RunProgram(cli, {"new", file}, HomePath());
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  EXPECT_EQ(QFileInfo(file).size(), 4096);
  EXPECT_EQ(ReadFile(HomePath() + "/files/object.KorvanCid"), ReadFile(packageRoot + '/' + tablesFile));

  const TRun shown = RunProgram(cli, {"show", file, "--json"}, HomePath());
  ASSERT_EQ(shown.ExitCode, 0) << shown.Err.toStdString();
  const QJsonDocument json = QJsonDocument::fromJson(shown.Out.toUtf8());
  ASSERT_TRUE(json.isArray());
  // A real configuration lists many settings; 100 is only a lower bound.
  EXPECT_GT(json.array().size(), 100);
  // Checks that the commands wrote only into the test's home.
  EXPECT_EQ(FilesUnder(packageRoot), InstalledFileSet()) << "a program wrote into the installed tree";
}

// The desktop programs started from a copy of the package, until they show
// their window or a message box (the probe plugin reports which and closes it).
TEST_F(PackageTest, InstalledDesktopProgramsStartWithTheirInstalledData) {
  const QString dataFolder = QStringLiteral("usr/share/korvan-gsm3/");
  struct TCase {
    const char* Name;
    const char* Program;
    std::function<bool(const QString& root)> Prepare;
    const char* Report;  // start of the probe's line
    int ExitCode;
  };
  // A case exits with 0 when the main window showed, and with 1 when a message box reported
  // missing data.
  const TCase cases[] = {
      {"configurator builds its default configuration", "KorvanGsm3Config", nullptr,
       "window\tKorvanGsm3ConfigMainForm\tКонфигуратор Korvan GSM III v", 0},
      {"configurator without the installed tables", "KorvanGsm3Config",
       [&](const QString& root) { return QFile::remove(root + '/' + tablesFile); },
       "box\tОтсутствует файл преобразования CID -> EPAF (KorvanGsm3Config.KorvanCid).", 1},
      {"updater with images in the data folder", "KorvanGsm3Updater",
       [&](const QString& root) {
         return WriteTestFile(root + '/' + dataFolder + "KorvanGsm3_Main.bin", MakeFirmwareImage("3.1.0.9")) &&
                WriteTestFile(root + '/' + dataFolder + "KorvanGsm3_Boot.bin", MakeFirmwareImage("3.1.0.3"));
       },
       "window\tTKorvanGsm3UpdaterMainForm\tОбновление Korvan GSM III v", 0},
      {"updater without images", "KorvanGsm3Updater", nullptr,
       "box\tНе обнаружен файл программного обеспечения Korvan GSM III! (KorvanGsm3_Main.bin)", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir root, home;
    // Each case gets its own copy, so removing the tables or adding images cannot leak into
    // another case.
    ASSERT_TRUE(CopyRoot(root.path()));
    if (c.Prepare) {
      ASSERT_TRUE(c.Prepare(root.path()));
    }
    // Taken after Prepare, so only the program's own writes can change the tree.
    const QSet<QString> before = FilesUnder(root.path());

    // The probe plugin is loaded as a generic platform plugin from KORVAN_PROBE_PLUGINS; it prints
    // a tab-separated line for the first window or box it sees.
    const TRun run = RunProgram(root.path() + "/usr/bin/" + c.Program, {}, home.path(),
                                {"QT_PLUGIN_PATH=" KORVAN_PROBE_PLUGINS, "QT_QPA_GENERIC_PLUGINS=korvanprobe"});
    // Only the start of the line is fixed, so the version after "v" may vary.
    EXPECT_TRUE(run.Out.startsWith(QString::fromUtf8(c.Report))) << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err.toStdString();
    EXPECT_EQ(FilesUnder(root.path()), before) << "the program wrote into its installed tree";
    // A configurator that showed its window keeps its placement in the per-user INI.
    if (QLatin1String(c.Program) == QLatin1String("KorvanGsm3Config") && c.ExitCode == 0) {
      EXPECT_TRUE(QFileInfo::exists(home.path() + "/.config/KorvanGsm3Config/KorvanGsm3Config.ini"));
    }
  }
}

TEST_F(PackageTest, ManualPagesAndCompletionNameEveryCommandAndOption) {
  const TCliWords cli = CliWords(HomePath());
  // Fewer than 14 commands means the help output was not read as expected.
  ASSERT_GE(cli.Commands.size(), 14);
  const QString completion = ReadText(packageRoot + "/usr/share/bash-completion/completions/korvan-cli");
  for (const QString& folder : {manEnglish, manRussian}) {
    SCOPED_TRACE(folder.toStdString());
    const QString cliPage = ManPageText(packageRoot + '/' + folder + "korvan-cli.1.gz");
    // Word boundaries keep a command from matching inside a longer word, such as "set" inside
    // "reset".
    for (const QString& command : cli.Commands)
      EXPECT_TRUE(cliPage.contains(QRegularExpression("\\b" + QRegularExpression::escape(command) + "\\b")))
          << "korvan-cli.1 lacks the command " << command.toStdString();
    // Options are searched for as plain text, which works because ManPageText undid "\-".
    for (const QString& option : cli.Options) EXPECT_TRUE(cliPage.contains(option)) << "korvan-cli.1 lacks " << option.toStdString();
    // The global options' section names every command that takes them and
    // every default of --wait.
    static const QRegularExpression globals(QStringLiteral("^\\.SH (?:GLOBAL OPTIONS|ОБЩИЕ ПАРАМЕТРЫ)\\n(.*?)^\\.SH"),
                                            QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    // The pattern captures lazily, from the English or Russian section heading up to the next .SH
    // line, so only that one section is taken.
    const QString section = globals.match(cliPage).captured(1);
    ASSERT_FALSE(section.isEmpty());
    for (const auto& [command, wait] : cli.DeviceCommandWaits) {
      EXPECT_TRUE(section.contains(QRegularExpression("\\b" + QRegularExpression::escape(command) + "\\b")))
          << "the global options do not name " << command.toStdString();
      // The default must appear as a whole number, so a default of 5 is not satisfied by 15.
      EXPECT_TRUE(section.contains(QRegularExpression("\\b" + wait + "\\b")))
          << "the global options lack the --wait default " << wait.toStdString() << " of " << command.toStdString();
    }
  }
  EXPECT_GE(cli.DeviceCommandWaits.size(), 10u);
  // In the completion script, commands stand between quotes or spaces, as in a word list.
  for (const QString& command : cli.Commands)
    EXPECT_TRUE(completion.contains(QRegularExpression("[\" ]" + QRegularExpression::escape(command) + "[\" ]")))
        << "the completion lacks the command " << command.toStdString();
  for (const QString& option : cli.Options) {
    // -h is left out for the completion, which only has to offer the long options.
    if (option != "-h") {
      EXPECT_TRUE(completion.contains(option)) << "the completion lacks " << option.toStdString();
    }
  }

  // The window programs: every option of their --help and every key of their INI file, in both languages.
  struct TWindowProgram {
    const char* Name;
    QStringList IniKeys;
  };
  // Besides INI keys, the lists hold the INI file names and, for the updater, the image file names
  // that the pages must mention.
  const TWindowProgram windows[] = {
      {"KorvanGsm3Config",
       {"ProgrammSet", "ControllerLogFileName", "ErrorLogFileName", "ExtendView", "PortName", "FormStorage", "Left",
        "Top", "Width", "Height", "Maximized", "KorvanGsm3Config.ini"}},
      {"KorvanGsm3Updater",
       {"ProgrammSet", "MainBinFile", "BootBinFile", "cid2epafBinFile", "ErrorLogFileName", "ControllerLogFileName",
        "PortName", "KorvanGsm3Updater.ini", "KorvanGsm3_Main.bin", "KorvanGsm3_Boot.bin"}},
  };
  for (const TWindowProgram& w : windows) {
    SCOPED_TRACE(w.Name);
    const TRun help = RunProgram(packageRoot + "/usr/bin/" + w.Name, {"--help"}, HomePath());
    ASSERT_EQ(help.ExitCode, 0) << help.Err.toStdString();
    const QSet<QString> options = OptionsIn(help.Out);
    // At least three options guards against a help text that the pattern cannot read.
    ASSERT_GE(options.size(), 3) << help.Out.toStdString();
    for (const QString& folder : {manEnglish, manRussian}) {
      const QString page = ManPageText(packageRoot + '/' + folder + w.Name + ".1.gz");
      for (const QString& option : options) EXPECT_TRUE(page.contains(option)) << folder.toStdString() << " lacks " << option.toStdString();
      for (const QString& key : w.IniKeys) EXPECT_TRUE(page.contains(key)) << folder.toStdString() << " lacks " << key.toStdString();
    }
  }

  const TRun simHelp = RunProgram(packageRoot + "/usr/bin/korvan-devsim", {"--help"}, HomePath());
  ASSERT_EQ(simHelp.ExitCode, 0);
  const QSet<QString> simOptions = OptionsIn(simHelp.Out);
  ASSERT_GE(simOptions.size(), 10);
  // Only the English page of the simulator is installed.
  const QString simPage = ManPageText(packageRoot + '/' + manEnglish + "korvan-devsim.1.gz");
  for (const QString& option : simOptions) {
    EXPECT_TRUE(simPage.contains(option)) << "korvan-devsim.1 lacks " << option.toStdString();
  }
  // The faults the help lists, too.
  static const QRegularExpression fault(QStringLiteral("^    ([a-z-]+)(=|\\s)"), QRegularExpression::MultilineOption);
  // Fault names are indented by four spaces and followed by '=' or whitespace; the loop's
  // increment counts each match.
  int faults = 0;
  for (auto it = fault.globalMatch(simHelp.Out); it.hasNext(); ++faults) {
    const QString word = it.next().captured(1);
    EXPECT_TRUE(simPage.contains(word)) << "korvan-devsim.1 lacks the fault " << word.toStdString();
  }
  EXPECT_GE(faults, 10);
}

// Every page formats without a warning; the English ones are plain ASCII and
// format so under LANG=C too, so that man there (which drops what it cannot
// show, and caches that) loses nothing, and the Russian ones are Russian.
TEST_F(PackageTest, ManualPagesFormatWithoutWarningsAndCompletionParses) {
  int pages = 0;
  for (const auto& [path, source] : installedFiles) {
    if (!path.startsWith("usr/share/man/")) continue;
    SCOPED_TRACE(path.toStdString());
    ++pages;
    // With -ww groff reports every warning and with -z it prints no output, so anything on stderr
    // is a warning.
    QStringList formatters{QStringLiteral("groff -K utf8 -man -Tutf8 -ww -z")};
    // English pages are also formatted as ASCII under the C locale.
    if (path.startsWith(manEnglish)) formatters << QStringLiteral("LC_ALL=C groff -man -Tascii -ww -z");
    for (const QString& formatter : formatters) {
      SCOPED_TRACE(formatter.toStdString());
      QProcess man;
      man.start("sh", {"-c", QStringLiteral("gzip -dc '%1' | %2").arg(packageRoot + '/' + path, formatter)});
      ASSERT_TRUE(man.waitForFinished(20000));
      EXPECT_EQ(man.exitCode(), 0);
      EXPECT_EQ(QString::fromUtf8(man.readAllStandardError()).toStdString(), "");
    }
    const QString text = ManPageText(packageRoot + '/' + path);
    // English pages must be pure ASCII and the others must not be. Cyrillic letters must appear in
    // the Russian pages and nowhere else.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    EXPECT_EQ(ascii, path.startsWith(manEnglish));
    EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))), path.startsWith(manRussian));
  }
  // Seven pages: four English and three Russian, as installedFiles lists them.
  EXPECT_EQ(pages, 7);
  QProcess bash;
  // bash -n parses the completion script without running it.
  bash.start("bash", {"-n", packageRoot + "/usr/share/bash-completion/completions/korvan-cli"});
  ASSERT_TRUE(bash.waitForFinished(10000));
  EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
}

// The completion as bash runs it (with the bash-completion helpers it uses),
// in a folder holding one file of each kind the commands take and a link to a
// pseudo-terminal, as a simulator makes; the keys come from the installed
// korvan-cli.
TEST_F(PackageTest, CompletionOffersCommandsOptionsAndFilesOfTheirKind) {
  const QString helpers = QStringLiteral("/usr/share/bash-completion/bash_completion");
  // The completion uses the bash-completion helpers, so the test cannot run without them.
  ASSERT_TRUE(QFileInfo::exists(helpers)) << "bash-completion is not installed";
  const QString folder = HomePath() + "/work";
  QDir().mkpath(folder);
  // The files' content does not matter; completion looks only at their names.
  for (const char* name : {"a.KorvanCnf", "b.KorvanCid", "c.bin", "d.csv", "e.json"}) {
    ASSERT_TRUE(WriteTestFile(folder + '/' + name, "x"));
  }
  // A pseudo-terminal's slave device is linked as "port", as a simulator's port would be; the
  // guard closes the master on every exit path.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const auto closeTerminal = qScopeGuard([terminal] { ::close(terminal); });
  // grantpt and unlockpt must succeed before ptsname gives a slave name that can be opened.
  ASSERT_TRUE(grantpt(terminal) == 0 && unlockpt(terminal) == 0);
  ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(ptsname(terminal)), folder + "/port"));
  struct TCase {
    const char* Line;  // words up to the cursor; the last is being completed
    const char* Expected;
  };
  const TCase cases[] = {
      {"korvan-cli w", "write"},
      {"korvan-cli --port ./port s", "set set-time show"},
      {"korvan-cli write --", "--verify --default-tables --dry-run --show-changes --port --log --wait --timeout --help"},
      {"korvan-cli diff a.KorvanCnf --", "--device --json --port --log --wait --timeout --help"},
      {"korvan-cli set a.KorvanCnf --from-json ''", "e.json"},
      {"korvan-cli tables import b.KorvanCid --json ''", "e.json"},
      {"korvan-cli --wait 5 set-time --", "--port --log --wait --timeout --help"},
      {"korvan-cli show ''", "a.KorvanCnf"},
      {"korvan-cli tables ''", "import export show"},
      {"korvan-cli tables import ''", "b.KorvanCid"},
      {"korvan-cli tables export b.KorvanCid --cid2epaf ''", "a.KorvanCnf b.KorvanCid c.bin d.csv e.json port"},
      {"korvan-cli update --main ''", "c.bin"},
      {"korvan-cli image-info ''", "c.bin"},
      {"korvan-cli update --", "--main --boot --force --json --port --log --wait --timeout --help"},
      // File commands offer no device options.
      {"korvan-cli show a.KorvanCnf --", "--json --help"},
      {"korvan-cli --port ./port tables b.KorvanCid --", "--cid2epaf --epaf2cid --json --help"},
      // Under /dev only serial devices after --port: no other character
      // device; a link elsewhere (a simulator's) completes as a file name.
      {"korvan-cli info --port /dev/nu", ""},
      {"korvan-cli info --port /dev/rand", ""},
      {"korvan-cli info --port /dev/tty1", ""},
      {"korvan-cli info --port /dev/ptm", ""},
      {"korvan-cli info --port ./p", "./port"},
      {"korvan-cli set ''", "a.KorvanCnf"},
      {"korvan-cli set a.KorvanCnf CSP.1.AP", "CSP.1.APN="},
      {"korvan-cli get a.KorvanCnf ACCOUNT KORVAN_IN.", "KORVAN_IN.FILTER_TIME KORVAN_IN.FORMAT"},
      {"korvan-cli --port ./port f", "fleet"},
      {"korvan-cli fleet ''", "write update"},
      {"korvan-cli fleet write --",
       "--verify --default-tables --accounts --account-from --wait-next --again --report --ports --port --log --wait "
       "--timeout --help"},
      {"korvan-cli --port ./port fleet --report x.csv update --",
       "--main --boot --force --wait-next --again --report --ports --port --log --wait --timeout --help"},
      {"korvan-cli fleet write ''", "a.KorvanCnf"},
      {"korvan-cli fleet write a.KorvanCnf --accounts ''", "d.csv"},
      {"korvan-cli devices --", "--json --ports --port --log --wait --timeout --help"},
  };
  // complete_line sets COMP_WORDS from its arguments and makes the last word the current one. It
  // calls _korvan_cli with the command, the current word and the previous word, then prints the
  // sorted replies on one line. PATH puts the installed programs first, so any call the completion
  // makes to korvan-cli reaches the installed one.
  QString script = QStringLiteral(
      "source '%1'; source '%2'; PATH='%3':$PATH\n"
      "complete_line() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=\"$*\";"
      " COMP_POINT=${#COMP_LINE}; COMPREPLY=(); _korvan_cli korvan-cli \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\";"
      " printf '%s\\n' \"$(printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' ')\"; }\n")
                       .arg(helpers, packageRoot + "/usr/share/bash-completion/completions/korvan-cli",
                            packageRoot + "/usr/bin");
  // Each case's words are passed unquoted, so '' becomes an empty word being completed.
  for (const TCase& c : cases) script += QStringLiteral("complete_line %1\n").arg(QString::fromUtf8(c.Line));
  QProcess bash;
  bash.setWorkingDirectory(folder);
  // Runs in the folder holding the test files, so file completions name them.
  bash.start("bash", {"-c", script});
  ASSERT_TRUE(bash.waitForFinished(20000));
  const QStringList lines = QString::fromUtf8(bash.readAllStandardOutput()).split('\n');
  // Expects one output line per case, in case order.
  ASSERT_GE(lines.size(), std::size(cases)) << bash.readAllStandardError().toStdString();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Sorted like the replies. An empty Expected becomes a single empty string, which matches an
    // empty reply line.
    QStringList expected = QString::fromUtf8(cases[i].Expected).split(' ');
    expected.sort();
    EXPECT_EQ(lines[i].trimmed(), expected.join(' ')) << cases[i].Line;
  }
}

// The udev rule's match keys, from "KEY=="VALUE"" and "KEY{ATTR}=="VALUE"".
std::map<std::string, std::string> RuleMatches(const QString& rules) {
  std::map<std::string, std::string> keys;
  // Only "==" comparisons match, so assignments such as TAG+= or SYMLINK+= are not taken as keys.
  static const QRegularExpression match(QStringLiteral("([A-Z]+(?:\\{[^}]+\\})?)==\"([^\"]*)\""));
  for (const QString& line : rules.split('\n')) {
    // Commented lines and lines without SUBSYSTEM are skipped; a later match of the same key
    // overwrites an earlier one.
    if (line.trimmed().startsWith('#') || !line.contains("SUBSYSTEM")) continue;
    for (auto it = match.globalMatch(line); it.hasNext();) {
      const auto m = it.next();
      keys[m.captured(1).toStdString()] = m.captured(2).toStdString();
    }
  }
  return keys;
}

bool Glob(const std::string& pattern, const QString& value) {
  // Flags 0 gives plain, case-sensitive shell glob matching over the whole value.
  return fnmatch(pattern.c_str(), value.toUtf8().constData(), 0) == 0;
}

// The rule must pick out exactly the transmitter the programs' device watcher
// looks for, in the source and as installed.
TEST(UdevRule, MatchesTheIdentityTheDeviceWatcherUses) {
  // The identity is parsed from the same instance id that the device watcher uses.
  const std::optional<TUsbIdentity> identity = ParseUsbInstanceId(QString::fromLatin1(vexaInstanceId));
  ASSERT_TRUE(identity);
  for (const QString& file : {sourceDir + "/packaging/70-korvan-gsm3.rules", packageRoot + '/' + udevRule}) {
    SCOPED_TRACE(file.toStdString());
    const QString rules = ReadText(file);
    const auto keys = RuleMatches(rules);
    EXPECT_EQ(keys.count("SUBSYSTEM") ? keys.at("SUBSYSTEM") : "", "tty");
    ASSERT_TRUE(keys.count("ATTRS{idVendor}") && keys.count("ATTRS{idProduct}") && keys.count("ATTRS{serial}"));
    // sysfs writes the identifiers in lower-case hexadecimal; the watcher
    // compares the serial number without regard to case, and so must the rule.
    EXPECT_TRUE(Glob(keys.at("ATTRS{idVendor}"), identity->VendorId.toLower()));
    EXPECT_TRUE(Glob(keys.at("ATTRS{idProduct}"), identity->ProductId.toLower()));
    // The rule's serial glob must accept the id's serial as given, in lower case, and as the
    // mixed-case "Vexa". The watcher's own comparison must accept the same three.
    for (const QString& serial : {identity->Serial, identity->Serial.toLower(), QStringLiteral("Vexa")}) {
      EXPECT_TRUE(Glob(keys.at("ATTRS{serial}"), serial)) << serial.toStdString();
      EXPECT_TRUE(UsbIdentityMatches(*identity, identity->VendorId, identity->ProductId, serial));
    }
    // A different serial, a longer one and an empty one must not match.
    for (const QString& other : {QStringLiteral("VEXB"), QStringLiteral("VEXA1"), QString()})
      EXPECT_FALSE(Glob(keys.at("ATTRS{serial}"), other)) << other.toStdString();

    // Each action must appear verbatim in the rule text.
    for (const char* action : {"TAG+=\"uaccess\"", "SYMLINK+=\"korvan-gsm3\"", "ENV{ID_MM_DEVICE_IGNORE}=\"1\""})
      EXPECT_TRUE(rules.contains(QLatin1String(action))) << action;
  }
  // uaccess works only when the tag is set before 73-seat-late.rules runs.
  EXPECT_LT(QFileInfo(udevRule).fileName().left(2).toInt(), 73);
}

}  // namespace
