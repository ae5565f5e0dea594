// korvan-cli tables import / export / show, run as the installer runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "CodesTestUtil.h"
#include "codes/CidEpafImage.h"
#include "common/FileUtils.h"

namespace {

// ExitCode stays -1 when the process cannot be started or does not exit normally.
struct TRun {
  int ExitCode = -1;
  std::string Output;  // standard output and error together
};

// Runs the tool named by KORVAN_CLI through the shell, so paths in args must already be quoted
// (see Q). Output is read in 4096-byte blocks until end of file, then pclose gives the status.
TRun Cli(const std::string& args) {
  TRun run;
  FILE* pipe = ::popen((std::string(KORVAN_CLI) + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void WriteText(const std::string& name, const std::string& text) {
  // Binary mode writes "\r\n" as given, so the tests control the line endings the importer sees.
  std::ofstream out(name, std::ios::binary);
  out << text;
}

std::string ReadText(const std::string& name) {
  TByteArray data;
  ReadFileBytes(name, data);
  return std::string(data.begin(), data.end());
}

bool Has(const TRun& run, const std::string& text) { return run.Output.find(text) != std::string::npos; }

class CliTables : public ::testing::Test {
protected:
  // Wraps a path inside the fixture's temporary directory in single quotes for the shell.
  std::string Q(const std::string& name) { return "'" + dir.File(name) + "'"; }
  TTempDir dir;
};

}  // namespace

TEST_F(CliTables, ImportKeepsWhatIsNotImported) {
  // The header line is followed by a code field listing two codes separated by a comma, which
  // yields two conversions. The empty zone of 3130 gives a third, shown later as xx, for 3 in all.
  WriteText(dir.File("a.csv"), Cp("Коды ContactID (QXYZ);Зона/Пользователь;Код EPAF\r\n1130,1140;5;AB\r\n3130;;--\r\n"));
  // The EPAF-to-CID columns are EPAF;code;zone, with no header; the last line ends in a bare LF.
  WriteText(dir.File("b.csv"), "AB;1130;5\r\nAC;1130;6\r\nAD;1130;7\n");
  TRun run = Cli("tables import " + Q("t.KorvanCid") + " --cid2epaf " + Q("a.csv"));
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_TRUE(Has(run, "Преобразований CID -> EPAF: 3")) << run.Output;
  EXPECT_TRUE(Has(run, "Преобразований EPAF -> CID: 0")) << run.Output;

  // Add object numbers, then import the other table: both stay.
  TCidEpafTypesList set;
  TEpafCidList table;
  TPartObjNumberList objects;
  ASSERT_TRUE(LoadCidEpafFromCmlFile(dir.File("t.KorvanCid"), &set, &objects, &table));
  // The object number is set through the library between the two CLI imports, so the later check
  // shows that an import of one table rewrites the file without losing the other parts.
  objects.SetObjNumber(0x12, 300);
  ASSERT_TRUE(SaveCidEpafToCmlFile(dir.File("t.KorvanCid"), &set, &objects, &table));
  run = Cli("tables import " + Q("t.KorvanCid") + " --epaf2cid " + Q("b.csv"));
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_TRUE(Has(run, "Преобразований CID -> EPAF: 3")) << run.Output;
  EXPECT_TRUE(Has(run, "Преобразований EPAF -> CID: 3")) << run.Output;
  ASSERT_TRUE(LoadCidEpafFromCmlFile(dir.File("t.KorvanCid"), &set, &objects, &table));
  EXPECT_EQ(objects.GetObjNumber(0x12), 300);
  // The second import leaves the CID-to-EPAF set at the 3 entries of the first.
  EXPECT_EQ(set.GetCount(), 3);

  run = Cli("tables show " + Q("t.KorvanCid"));
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(Has(run, "3130  xx    --    Исключенный код (не преобразуется в код EPAF)")) << run.Output;
  EXPECT_TRUE(Has(run, "AB    1130  5     Тревога Зона 2")) << run.Output;
  EXPECT_TRUE(Has(run, "Раздел 12: объект 300")) << run.Output;
  // The same as one JSON document, an entry a line (keys in alphabetical order).
  run = Cli("tables show " + Q("t.KorvanCid") + " --json");
  EXPECT_EQ(run.ExitCode, 0);
  // rfind with position 0 only matches at the start, so this checks that the output begins with
  // the cid2epaf array.
  EXPECT_EQ(run.Output.rfind("{\n\"cid2epaf\": [", 0), 0u) << run.Output;
  EXPECT_TRUE(Has(run, "{\"code\":\"3130\",\"comment\":\"Исключенный код (не преобразуется в код EPAF)\",\"epaf\":\"--\","
                       "\"zone\":\"xx\"}"))
      << run.Output;
  EXPECT_TRUE(Has(run, "{\"code\":\"1130\",\"comment\":\"Тревога Зона 2\",\"epaf\":\"AB\",\"zone\":\"5\"}")) << run.Output;
  EXPECT_TRUE(Has(run, "{\"object\":300,\"partition\":12}")) << run.Output;
}

// A missing input or a bad table file gives exit 1. A missing argument or an unknown verb gives
// exit 2 with the usage text.
TEST_F(CliTables, ImportRefusals) {
  struct Case {
    std::string args;
    int exitCode;
    const char* text;
  } cases[] = {
      {"tables import " + Q("t.KorvanCid") + " --cid2epaf " + Q("missing.csv"), 1, "Файл импорта"},
      {"tables import " + Q("t.KorvanCid"), 2, "Использование"},
      {"tables import --cid2epaf", 2, "Использование"},
      {"tables frobnicate " + Q("t.KorvanCid"), 2, "Использование"},
      {"tables import " + Q("bad.KorvanCid") + " --cid2epaf " + Q("a.csv"), 1,
       "Неправильный файл преобразования CID <-> EPAF ("},
  };
  WriteText(dir.File("a.csv"), "1130;5;AB\r\n");
  WriteText(dir.File("bad.KorvanCid"), "not a table file");
  for (const auto& c : cases) {
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.ExitCode, c.exitCode) << c.args << "\n" << run.Output;
    EXPECT_TRUE(Has(run, c.text)) << run.Output;
  }
  // Failed imports must not create the target file or touch the bad one.
  EXPECT_FALSE(std::filesystem::exists(dir.File("t.KorvanCid")));
  EXPECT_EQ(ReadText(dir.File("bad.KorvanCid")), "not a table file");
}

// Export adds a title line and a description column taken from the comment table, with CRLF
// endings, and passes the text through Cp like the inputs.
TEST_F(CliTables, ExportWritesTheProductFormat) {
  WriteText(dir.File("a.csv"), "1130;5;SN\r\n");
  ASSERT_EQ(Cli("tables import " + Q("t.KorvanCid") + " --cid2epaf " + Q("a.csv")).ExitCode, 0);
  const TRun run = Cli("tables export " + Q("t.KorvanCid") + " --cid2epaf " + Q("out1.csv") + " --epaf2cid " +
                       Q("out2.csv"));
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(ReadText(dir.File("out1.csv")), Cp("Преобразование ContactID - EPAF\r\n"
                                                "Коды ContactID (QXYZ);Зона/Пользователь;Код EPAF;Описание EPAF\r\n"
                                                "1130;5;SN;Тест Автоматический тест\r\n"));
  // The EPAF-to-CID table is empty: no file, and the command says so.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out2.csv")));
  EXPECT_TRUE(Has(run, "Таблица преобразования EPAF -> CID пустая")) << run.Output;
}

TEST_F(CliTables, ExportAndShowRefuseFilesThatDoNotLoad) {
  WriteText(dir.File("empty.KorvanCid"), "");
  WriteText(dir.File("noversion.KorvanCid"), std::string("\x02\x03\x11\x30\x05", 5));
  // 0x0D is 13, the length of "Cid2Epaf v3.0", followed by two more bytes.
  WriteText(dir.File("v3.KorvanCid"), std::string("\x64\x0D") + "Cid2Epaf v3.0" + std::string("\x01\x00", 2));
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"missing.KorvanCid", "Отсутствует файл преобразования CID <-> EPAF ("},
      {"empty.KorvanCid", "Неправильный файл преобразования CID <-> EPAF ("},
      {"noversion.KorvanCid", "Неправильный файл преобразования CID <-> EPAF ("},
      {"v3.KorvanCid", "Неправильный файл преобразования CID <-> EPAF ("},
  };
  for (const auto& c : cases) {
    // Each bad file is tried with both verbs. Export also names an output file, which must never
    // appear.
    for (const std::string verb : {"export", "show"}) {
      const std::string extra = verb == "export" ? " --cid2epaf " + Q("out.csv") : "";
      const TRun run = Cli("tables " + verb + " " + Q(c.file) + extra);
      EXPECT_EQ(run.ExitCode, 1) << verb << " " << c.file;
      EXPECT_TRUE(Has(run, c.text)) << run.Output;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
}

// An import that reads nothing usable leaves the table file as it was and
// says why; one that skips lines says how many.
TEST_F(CliTables, ImportRefusesUnreadableOrUnusableCsv) {
  WriteText(dir.File("good.csv"), "1130;5;AB\r\n");
  ASSERT_EQ(Cli("tables import " + Q("t.KorvanCid") + " --cid2epaf " + Q("good.csv")).ExitCode, 0);
  const std::string before = ReadText(dir.File("t.KorvanCid"));
  // Commas are not the column separator, so every line is skipped and the message counts the 2
  // non-empty lines.
  WriteText(dir.File("commas.csv"), "1130,5,AB\r\n1140,5,AC\r\n");
  WriteText(dir.File("commas2.csv"), "AB,1130,5\r\n");
  struct Case {
    std::string args;
    const char* text;
  } cases[] = {
      {"--cid2epaf " + Q("commas.csv"), "нет ни одного преобразования: все 2 непустых строк пропущены"},
      {"--epaf2cid " + Q("commas2.csv"), "нет ни одного преобразования: все 1 непустых строк пропущены"},
      // A file that is there but fails to read (an I/O error on every read).
      {"--cid2epaf /proc/self/mem", "Файл импорта (/proc/self/mem) не прочитан: "},
  };
  for (const auto& c : cases) {
    const TRun run = Cli("tables import " + Q("t.KorvanCid") + " " + c.args);
    EXPECT_EQ(run.ExitCode, 1) << c.args << "\n" << run.Output;
    EXPECT_TRUE(Has(run, c.text)) << run.Output;
    // Each refusal must say the table was not changed and leave its bytes identical to before.
    EXPECT_TRUE(Has(run, "не изменён")) << run.Output;
    EXPECT_EQ(ReadText(dir.File("t.KorvanCid")), before) << c.args;
  }

  WriteText(dir.File("mixed.csv"), Cp("Коды ContactID (QXYZ);Зона/Пользователь;Код EPAF\r\n1130,5,AB\r\n1140;5;AC\r\n"));
  const TRun run = Cli("tables import " + Q("t.KorvanCid") + " --cid2epaf " + Q("mixed.csv"));
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  // The header and the comma line are both skipped, so 2 of 3 lines are skipped and only 1140 is
  // imported.
  EXPECT_TRUE(Has(run, "пропущено строк: 2 из 3")) << run.Output;
  EXPECT_TRUE(Has(run, "Преобразований CID -> EPAF: 1")) << run.Output;
}
