// Configuration as text: show --json applied with set --from-json, the tables
// as JSON both ways, and diff --json, run as installers run korvan-cli.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/FileUtils.h"
#include "config/SettingsFile.h"

namespace {

// Holds the exit code with standard output and standard error kept apart, unlike the combined text
// in the update test.
struct TRun {
  int ExitCode;
  QString Out, Err;
};

struct CliText : ::testing::Test {
  // The input is written to the CLI's standard input and the write channel is then closed. This
  // lets a command reading "-" see the end of input instead of waiting until the 30 s timeout.
  TRun Run(const QStringList& args, const QByteArray& input = QByteArray()) const {
    QProcess p;
    p.setWorkingDirectory(Dir.path());
    p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  QString File(const QString& name) const { return Dir.filePath(name); }
  // A missing or unreadable file gives an empty array, so it compares equal to an empty file.
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Saves through SaveFileAtomic, and a failed save fails the test.
  static void Write(const QString& path, const TByteArray& bytes) {
    ASSERT_TRUE(SaveFileAtomic(path.toStdString(), bytes));
  }
  QTemporaryDir Dir;
};

TByteArray Block(const TByteArray& image) { return SettingsBlockOfImage(image); }

// Joins the parts in order, e.g. {a, b} gives a's bytes followed by b's bytes.
TByteArray Concat(std::initializer_list<TByteArray> parts) {
  TByteArray out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Returns the first node whose "key" matches, or an empty object, in which "loaded" reads as false
// and "value" reads as 0 or an empty string.
QJsonObject Setting(const QJsonArray& show, const QString& key) {
  for (const auto& n : show)
    if (n.toObject()["key"].toString() == key) return n.toObject();
  return {};
}

}  // namespace

// show --json of A applied to a new file B gives A's bytes, whatever A holds:
// the JSON lists what the image does not hold ("loaded": false) and carries
// the block itself where the settings cannot say it all.
TEST_F(CliText, ShowJsonAppliedToANewFileGivesTheSameBlock) {
  // One value in every group.
  const QStringList everyGroup = {
      "ACCOUNT=1234", "CSP.0.NAME=ОПЕРАТОР", "ONLINE.0.ADDR=alarm.example.net", "TRACE.HWINFOTIME=30",
      "GPRS.0.0.SESSION_ON_TIME=60", "MSG.ACK_TIME=45", "GSM.RSSI_THR.0=25", "EXT232.SPEED=19200",
      "KORVAN_OUT.FORMAT=1", "KORVAN_IN.FORMAT=2", "ZONE.0.LINE_TYPE=1", "CSD.0.CIRCLE_COUNT=2",
      "CSD_NUMBERS.0.0=+79001234567", "VOICE_GSM.0.CIRCLE_COUNT=3", "VOICE_GSM_NUMBERS.0.0=112",
      "CLOUD.ENABLED=0", "CRYPT.ENABLED=0"};
  // Make fills file a for one case, and Block says whether show's JSON must end with an element
  // that holds the block.
  struct TCase {
    const char* Name;
    std::function<void(CliText&, const QString&)> Make;
    bool Block;  // the JSON must carry the block
  };
  const TCase cases[] = {
      {"default", [](CliText& t, const QString& a) { ASSERT_EQ(t.Run({"new", a, "--force"}).ExitCode, 0); }, false},
      {"every group changed",
       [&](CliText& t, const QString& a) {
         // Starts from a new default file, then changes one value in every group.
         ASSERT_EQ(t.Run({"new", a, "--force"}).ExitCode, 0);
         const TRun set = t.Run(QStringList{"set", a} + everyGroup);
         ASSERT_EQ(set.ExitCode, 0) << set.Err.toStdString();
       },
       false},
      // A file of an older program: only ACCOUNT, every other setting absent.
      {"settings absent", [](CliText&, const QString& a) { Write(a, Block({0x01, 0x02, 0x0F, 0x27})); }, false},
      // ACCOUNT in four bytes, a member the schema does not know (MSG tag 6),
      // and a checksum that does not match.
      {"foreign bytes",
       [](CliText&, const QString& a) {
         TByteArray block = Block({0x01, 0x04, 0x0F, 0x27, 0x00, 0x00, 0x09, 0x03, 0x06, 0x01, 0xB4});
         block.back() ^= 0x55;
         Write(a, block);
       },
       true},
      // ACCOUNT outside its limits: a new file would refuse the value.
      {"value outside the limits", [](CliText&, const QString& a) { Write(a, Block({0x01, 0x02, 0x20, 0x4E})); }, true},
  };
  // Both file names are reused in each pass: Make overwrites a, and new --force overwrites b.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString a = File("a.KorvanCnf"), b = File("b.KorvanCnf");
    c.Make(*this, a);
    ASSERT_EQ(Run({"new", b, "--force"}).ExitCode, 0);
    const TRun show = Run({"show", a, "--json"});
    ASSERT_EQ(show.ExitCode, 0) << show.Err.toStdString();
    const QJsonArray doc = QJsonDocument::fromJson(show.Out.toUtf8()).array();
    ASSERT_FALSE(doc.isEmpty());
    // Only the last element of the array is checked for the block member.
    EXPECT_EQ(doc.last().toObject().contains("block"), c.Block);
    // The output of show is fed back through standard input ("-") into the new file b.
    const TRun set = Run({"set", b, "--from-json", "-"}, show.Out.toUtf8());
    EXPECT_EQ(set.ExitCode, 0) << set.Err.toStdString();
    // The requirement is byte equality, not equal settings, so the bytes that the settings do not
    // describe must also come back.
    EXPECT_EQ(Bytes(b), Bytes(a));
  }
}

TEST_F(CliText, AbsentSettingsAreMarkedAndStayAbsent) {
  const QString a = File("a.KorvanCnf");
  // This is the same ACCOUNT-only block as in the "settings absent" case of the previous test.
  Write(a, Block({0x01, 0x02, 0x0F, 0x27}));
  const QJsonArray doc = QJsonDocument::fromJson(Run({"show", a, "--json"}).Out.toUtf8()).array();
  EXPECT_TRUE(Setting(doc, "ACCOUNT")["loaded"].toBool());
  EXPECT_FALSE(Setting(doc, "CLOUD.ADDR")["loaded"].toBool());
  // A plain change of such a file writes every setting, as set does.
  ASSERT_EQ(Run({"set", a, "--from-json", "-"}, R"({"ACCOUNT": 77})").ExitCode, 0);
  const QJsonArray after = QJsonDocument::fromJson(Run({"show", a, "--json"}).Out.toUtf8()).array();
  EXPECT_EQ(Setting(after, "ACCOUNT")["value"].toInt(), 77);
  // After the plain change CLOUD.ADDR is loaded too, even though only ACCOUNT was named.
  EXPECT_TRUE(Setting(after, "CLOUD.ADDR")["loaded"].toBool());
  // "loaded": false takes a setting out of the image.
  ASSERT_EQ(Run({"set", a, "--from-json", "-"},
                R"([{"key":"CLOUD.ADDR","value":"x","loaded":false},{"key":"ACCOUNT","value":78}])")
                .ExitCode,
            0);
  // CLOUD.ADDR is out of the image again and the "x" sent with it was not stored. CLOUD.PORT stays
  // loaded, so only the named setting was removed.
  const QJsonArray out = QJsonDocument::fromJson(Run({"show", a, "--json"}).Out.toUtf8()).array();
  EXPECT_FALSE(Setting(out, "CLOUD.ADDR")["loaded"].toBool());
  EXPECT_EQ(Setting(out, "CLOUD.ADDR")["value"].toString(), "gsm.korvan.test");
  EXPECT_TRUE(Setting(out, "CLOUD.PORT")["loaded"].toBool());
  EXPECT_EQ(Setting(out, "ACCOUNT")["value"].toInt(), 78);
}

// Every key and value is checked first; all errors are listed with key, value
// and reason, and the file stays as it was.
TEST_F(CliText, FromJsonListsEveryErrorAndWritesNothing) {
  const QString a = File("a.KorvanCnf");
  ASSERT_EQ(Run({"new", a}).ExitCode, 0);
  const QByteArray before = Bytes(a);
  // Eight members are sent and seven are rejected, so seven error lines plus the closing summary
  // make the eight lines counted below.
  const TRun bad = Run({"set", a, "--from-json", "-"},
                       R"({"ACCOUNT": 10000, "CSP.0.PLMN": "123", "CSP.1.APN": 5, "NOPE.1": 1,
                           "ZONE.0.LINE_TYPE": 1, "MSG.ACK_TIME": 2.5, "CSP": 1, "ZONE.1.LINE_TYPE": "1"})");
  EXPECT_EQ(bad.ExitCode, 1);
  // Not even the member that passed is written, because nothing is stored while any error remains.
  EXPECT_EQ(Bytes(a), before);
  const QStringList lines = bad.Err.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 8) << bad.Err.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral(
      "ACCOUNT = 10000: Ошибка: Значение поля \"ACCOUNT\" должно быть числом в диапазоне 0 ... 9999.")));
  EXPECT_TRUE(lines.contains(QStringLiteral("CSP.1.APN = 5: ожидается строка")));
  EXPECT_TRUE(lines.contains(QStringLiteral("NOPE.1 = 1: неизвестный параметр")));
  EXPECT_TRUE(lines.contains(QStringLiteral("MSG.ACK_TIME = 2.5: ожидается целое число от 0 до 4294967295")));
  EXPECT_TRUE(lines.contains(QStringLiteral("CSP = 1: группа или массив, а не значение")));
  EXPECT_TRUE(lines.contains(QStringLiteral("ZONE.1.LINE_TYPE = \"1\": ожидается целое число от 0 до 4294967295")));
  EXPECT_TRUE(lines.last().endsWith(QStringLiteral("не изменён: ошибок 7.")));

  // Broken JSON cannot be used at all; mixing with KEY=VALUE is a usage error.
  EXPECT_EQ(Run({"set", a, "--from-json", "-"}, "{\"ACCOUNT\": ").ExitCode, 2);
  EXPECT_EQ(Run({"set", a, "ACCOUNT=1", "--from-json", "-"}, "{}").ExitCode, 2);
  EXPECT_EQ(Bytes(a), before);

  // From a file: all pass, all are stored.
  QFile changes(File("changes.json"));
  ASSERT_TRUE(changes.open(QIODevice::WriteOnly));
  // "22.0.1" is a numeric path rather than a name, and it is read back below under
  // CSD.0.CALL_PAUSE. "Связь" checks that Cyrillic text survives the round trip through the file.
  changes.write(R"({"ACCOUNT": 42, "CSP.4.NAME": "Связь", "22.0.1": 7})");
  changes.close();
  const TRun ok = Run({"set", a, "--from-json", File("changes.json")});
  EXPECT_EQ(ok.ExitCode, 0) << ok.Err.toStdString();
  const QJsonArray doc = QJsonDocument::fromJson(Run({"show", a, "--json"}).Out.toUtf8()).array();
  EXPECT_EQ(Setting(doc, "ACCOUNT")["value"].toInt(), 42);
  EXPECT_EQ(Setting(doc, "CSP.4.NAME")["value"].toString(), QStringLiteral("Связь"));
  EXPECT_EQ(Setting(doc, "CSD.0.CALL_PAUSE")["value"].toInt(), 7);
}

// A value the file already holds is taken as it is, also outside the limits;
// a document with a block must agree with it.
TEST_F(CliText, UnchangedValuesPassAndTheBlockMustAgree) {
  const QString a = File("a.KorvanCnf");
  Write(a, Block({0x01, 0x02, 0x20, 0x4E}));  // ACCOUNT 20000
  // ACCOUNT 20000 is above the 0 ... 9999 range reported in the previous test, but it passes
  // because the file already holds that value.
  EXPECT_EQ(Run({"set", a, "--from-json", "-"}, R"({"ACCOUNT": 20000, "MSG.ACK_TIME": 60})").ExitCode, 0);
  const QString b = File("b.KorvanCnf");
  Write(b, Block({0x01, 0x02, 0x20, 0x4E}));
  // b holds the block that a held before the change above. show's JSON carries that block because
  // ACCOUNT lies outside its limits.
  QByteArray doc = Run({"show", b, "--json"}).Out.toUtf8();
  // Taken after the accepted change, so the checks below compare against a with MSG.ACK_TIME set
  // to 60.
  const QByteArray before = Bytes(a);
  // The textual replace relies on show writing "value":20000 with no spaces. Only the value is
  // edited, so it now disagrees with the block the document carries.
  doc.replace("\"value\":20000", "\"value\":20001");
  const TRun edited = Run({"set", a, "--from-json", "-"}, doc);
  EXPECT_EQ(edited.ExitCode, 1);
  EXPECT_TRUE(edited.Err.contains(QStringLiteral("ACCOUNT = 20001: не совпадает с \"block\""))) << edited.Err.toStdString();
  EXPECT_EQ(Bytes(a), before);

  // A block that cannot be a configuration block is written only when forced.
  const TRun cut = Run({"set", a, "--from-json", "-"}, R"([{"block":"00"}])");
  EXPECT_EQ(cut.ExitCode, 1);
  EXPECT_TRUE(cut.Err.contains(QStringLiteral("\"block\": 1 байт вместо 4096"))) << cut.Err.toStdString();
  EXPECT_EQ(Bytes(a), before);
  EXPECT_EQ(Run({"set", a, "--from-json", "-", "--force"}, R"([{"block":"00"}])").ExitCode, 0);
  // When forced, the single zero byte replaces the whole file.
  EXPECT_EQ(Bytes(a), QByteArray(1, '\0'));
}

// tables show --json imported into a new file gives the same bytes: order,
// any zone "xx", excluded codes "--", empty zones, object numbers; a file
// whose bytes the entries cannot give back carries its image.
TEST_F(CliText, TablesJsonRoundTripIsExact) {
  TCidEpafTypesList cidEpaf;
  TEpafCidList epafCid;
  TPartObjNumberList objects;
  // The entries cover an any-zone "xx", an excluded code "--", two entries for the same code, and
  // a three-character zone.
  cidEpaf.Add("6570", "12", "--");
  cidEpaf.Add("1130", "xx", "AB");
  cidEpaf.Add("1130", "5", "AC");
  cidEpaf.Add("3401", "FFF", "99");
  epafCid.Add("1130", "", "AB");
  epafCid.Add("3401", "3FE", "ZZ");
  // Object numbers are set for two partitions; 8192 is the top of the range that import accepts,
  // according to the error text below.
  objects.SetObjNumber(TPartObjNumberList::PartitionIndex(3), 777);
  objects.SetObjNumber(TPartObjNumberList::PartitionIndex(99), 8192);
  const TByteArray made = CidEpaf_EncodeImage(&cidEpaf, &objects, &epafCid);
  // The same tables with the version tag last.
  const size_t version = 2 + 13;
  // The leading 15 bytes, the version tag named in the comment above, are moved to the end. The
  // result holds the same tables in other bytes, which the entries alone cannot give back, so this
  // case must carry its image.
  const TByteArray reordered = Concat({TByteArray(made.begin() + version, made.end()), TByteArray(made.begin(), made.begin() + version)});
  TByteArray defaults;
  // The default tables file is read from the build's binary folder.
  ASSERT_TRUE(ReadFileBytes(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid", defaults));
  struct TCase {
    const char* Name;
    TByteArray Image;
    bool CarriesImage;
  };
  const TCase cases[] = {{"default tables", defaults, false}, {"zones, exclusions, objects", made, false},
                         {"tags in another order", reordered, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString a = File("a.KorvanCid"), b = File("b.KorvanCid");
    Write(a, c.Image);
    // b must not exist, so that import creates it from the JSON alone.
    QFile::remove(b);
    const TRun show = Run({"tables", "show", a, "--json"});
    ASSERT_EQ(show.ExitCode, 0) << show.Err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(show.Out.toUtf8()).object();
    EXPECT_EQ(doc.contains("image"), c.CarriesImage);
    const TRun import = Run({"tables", "import", b, "--json", "-"}, show.Out.toUtf8());
    EXPECT_EQ(import.ExitCode, 0) << import.Err.toStdString();
    EXPECT_EQ(Bytes(b), Bytes(a));
  }
  // After the loop, a holds the last case, the reordered tables.
  const QJsonObject doc =
      QJsonDocument::fromJson(Run({"tables", "show", File("a.KorvanCid"), "--json"}).Out.toUtf8()).object();
  const QJsonArray conversions = doc["cid2epaf"].toArray();
  // The four conversions are listed in an order other than that of the Add calls: the 1130/5 entry
  // comes first and the 6570 exclusion comes last.
  ASSERT_EQ(conversions.size(), 4);
  EXPECT_EQ(conversions[0].toObject()["zone"].toString(), "5");
  EXPECT_EQ(conversions[1].toObject()["zone"].toString(), "xx");
  EXPECT_EQ(conversions[3].toObject()["epaf"].toString(), "--");
  // An empty zone stays an empty string.
  EXPECT_EQ(doc["epaf2cid"].toArray()[0].toObject()["zone"].toString(), "");
  // Only partitions that were given a number appear, and partition 99 is the second of them.
  EXPECT_EQ(doc["objects"].toArray()[1].toObject(), (QJsonObject{{"partition", 99}, {"object", 8192}}));
}

TEST_F(CliText, TablesImportJsonReplacesTheNamedPartsAndChecksEveryEntry) {
  const QString a = File("a.KorvanCid");
  TByteArray defaults;
  ASSERT_TRUE(ReadFileBytes(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid", defaults));
  Write(a, defaults);
  // Every entry is checked before anything is written; seven error lines are expected, and five of
  // them are checked by text below.
  const TRun bad = Run({"tables", "import", a, "--json", "-"},
                       R"({"cid2epaf":[{"code":"1130","zone":"xx","epaf":"AB"},{"code":"113","zone":"1","epaf":"AB"},
                                       {"code":"1130","zone":"xx","epaf":"AC"},{"code":"1130","zone":"1","epaf":"A"}],
                           "epaf2cid":[{"epaf":"--","code":"1130","zone":"1"}],
                           "objects":[{"partition":100,"object":1},{"partition":1,"object":9000}]})");
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_EQ(Bytes(a), QByteArray(reinterpret_cast<const char*>(defaults.data()), qsizetype(defaults.size())));
  const QStringList lines = bad.Err.split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), 7) << bad.Err.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("cid2epaf[1] 113/1: неправильный код Contact ID")));
  // The third entry repeats the first entry's code 1130 and zone xx, although with another EPAF
  // code.
  EXPECT_TRUE(lines.contains(QStringLiteral("cid2epaf[2] 1130/xx: повторяется")));
  EXPECT_TRUE(lines.contains(QStringLiteral("cid2epaf[3] 1130/1: неправильный код EPAF")));
  EXPECT_TRUE(lines.contains(QStringLiteral("epaf2cid[0] --: неправильный код EPAF")));
  EXPECT_TRUE(lines.contains(QStringLiteral("objects[1] 1: ожидается номер объекта от 0 до 8192")));

  // Only the object numbers named: both tables stay.
  const TRun objects = Run({"tables", "import", a, "--json", "-"}, R"({"objects":[{"partition":5,"object":12}]})");
  EXPECT_EQ(objects.ExitCode, 0) << objects.Err.toStdString();
  const QJsonObject doc = QJsonDocument::fromJson(Run({"tables", "show", a, "--json"}).Out.toUtf8()).object();
  EXPECT_EQ(doc["cid2epaf"].toArray().size(), 594);
  EXPECT_EQ(doc["objects"].toArray(), (QJsonArray{QJsonObject{{"partition", 5}, {"object", 12}}}));
  // Both of these forms exit with 2, the usage error code.
  EXPECT_EQ(Run({"tables", "export", a, "--json"}).ExitCode, 2);
  EXPECT_EQ(Run({"tables", "import", a, "--json"}).ExitCode, 2);
}

TEST_F(CliText, DiffJsonHasTheSameContentAsTheText) {
  const QString a = File("a.KorvanCnf"), b = File("b.KorvanCnf");
  ASSERT_EQ(Run({"new", a}).ExitCode, 0);
  ASSERT_EQ(Run({"new", b}).ExitCode, 0);
  // Two new files compare equal: "same" is true and no setting is listed.
  const QJsonObject same = QJsonDocument::fromJson(Run({"diff", a, b, "--json"}).Out.toUtf8()).object();
  EXPECT_TRUE(same["same"].toBool());
  EXPECT_TRUE(same["settings"].toArray().isEmpty());
  ASSERT_EQ(Run({"set", b, "ACCOUNT=5", "CSP.0.NAME=Б"}).ExitCode, 0);
  const TRun differ = Run({"diff", a, b, "--json"});
  // Differing files exit with 1, and the JSON is still written to standard output.
  EXPECT_EQ(differ.ExitCode, 1);
  const QJsonObject doc = QJsonDocument::fromJson(differ.Out.toUtf8()).object();
  EXPECT_EQ(doc["a"].toString(), a);
  EXPECT_FALSE(doc["same"].toBool());
  EXPECT_FALSE(doc.contains("cid2epaf"));
  // Each difference gives the numeric path, the name, the type and both values; ACCOUNT is at path
  // 1 and CSP.0.NAME is at path 2.0.0.
  EXPECT_EQ(doc["settings"].toArray(),
            (QJsonArray{QJsonObject{{"path", "1"}, {"key", "ACCOUNT"}, {"type", "DWORD"}, {"a", 0}, {"b", 5}},
                        QJsonObject{{"path", "2.0.0"}, {"key", "CSP.0.NAME"}, {"type", "STRING"}, {"a", "MEGAFON"},
                                    {"b", QStringLiteral("Б")}}}));
  // A single file, or --device together with two files, is a usage error with exit code 2.
  EXPECT_EQ(Run({"diff", a, "--json"}).ExitCode, 2);
  EXPECT_EQ(Run({"diff", a, b, "--device"}).ExitCode, 2);
}
