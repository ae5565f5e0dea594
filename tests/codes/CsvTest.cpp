// CSV import and export of both tables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CodesTestUtil.h"
#include "codes/CidEpafFile.h"
#include "codes/CsvFile.h"
#include "codes/EpafCidFile.h"
#include "common/FileUtils.h"

namespace {

// Binary mode writes the text byte for byte, so the \r\n and bare \n line ends of a test reach the
// reader as written.
void WriteText(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

std::string ReadText(const std::string& name) {
  TByteArray data;
  ReadFileBytes(name, data);
  return std::string(data.begin(), data.end());
}

// One "code/zone/EPAF" string per entry in the set's own order; the expected lists show entries by
// rising CID code, with an empty zone listed as xx.
std::vector<std::string> Rows(const TCidEpafTypesList& set) {
  std::vector<std::string> rows;
  for (int i = 0; i < set.GetCount(); ++i) {
    const TCidEpaf* e = set.GetAt(i);
    rows.push_back(e->CidCodeStr() + "/" + e->ZoneNumberStr() + "/" + e->EpafCodeStr());
  }
  return rows;
}

// Only active slots, in slot order, so empty slots between conversions leave no row.
std::vector<std::string> Rows(const TEpafCidList& table) {
  std::vector<std::string> rows;
  for (int i = 0; i < table.ActiveCount(); ++i) {
    const TEpafCid* e = table.GetActiveRecord(i);
    rows.push_back(e->EpafCodeStr() + "/" + e->CidCodeStr() + "/" + e->ZoneNumberStr());
  }
  return rows;
}

}  // namespace

TEST(CsvLines, CidEpafLineTest) {
  struct Case {
    const char* line;
    bool accepted;
  } cases[] = {
      {"1130;5;AB", true},         {"1130,1140;5;AB;comment", true}, {"1130;;--", true},
      {"1130;xx;AB", true},        {" 1130 ; 5 ; AB ", true},         {"1130;5;AB;", true},
      {"1130,;5;AB", true},        {"$1130;5;AB", true},              {"0x1130;5;AB", true},
      {"-1130;5;AB", true},        {"2130;5;AB", true},               {"130;5;AB", true},
      {"1B30;5;AB", false},        {"1130;5;ab", false},              {"1130;5", false},
      {"1130,,1140;5;AB", false},  {";5;AB", false},                  {"1130;1A;AB", false},
      {"1130;XX;AB", false},       {"Коды ContactID (QXYZ);Зона/Пользователь;Код EPAF;Описание EPAF", false},
      {"", false},                 {"99999999999;5;AB", false},       {"1130;5;A", false},
      {"1130;5;-", false},
  };
  // The line test only decides which lines a load keeps; a line it accepts can still be dropped by
  // the fill, as 2130 is in CsvImport.CidEpafFill.
  for (const auto& c : cases) EXPECT_EQ(TCidEpafFile::IsCidEpafString(Cp(c.line)), c.accepted) << c.line;
}

TEST(CsvLines, EpafCidLineTest) {
  struct Case {
    const char* line;
    bool accepted;
  } cases[] = {
      {"AB;1130;5", true},        {"AB,AC;1130;5;comment", true}, {" AB , AC ;1130; 5 ", true},
      {"AB;1130;;x", true},       {"AB;1130;", false},           {"AB;1130;05", true},           {"AB;1130;1A", true},
      {"AB;1130;3FE", true},      {"AB;1130;3FF", false},         {"AB;1130;400", false},
      {"AB; 1130;5", false},      {"AB;1130 ;5", false},          {"AB;;5", false},
      {"AB;6130;5", false},       {"AB;3FFF;5", false},           {"ab;1130;5", false},
      {"--;1130;5", false},       {"AB,,AC;1130;5", false},       {"AB;1130", false},
      {"AB;1130;G", false},       {"Код EPAF;Коды ContactID (QXYZ);Зона/Пользователь;Описание EPAF", false},
  };
  // Blanks around the EPAF codes and the zone are accepted, blanks around the CID code are not;
  // the zone goes up to 3FE, and the zone field must be present even when empty.
  for (const auto& c : cases) EXPECT_EQ(TEpafCidFile::IsEpafCidString(Cp(c.line)), c.accepted) << c.line;
}

TEST(CsvImport, CidEpafFill) {
  TTempDir dir;
  const std::string file = dir.File("in.csv");
  WriteText(file,
            "header line\r\n"
            "1130,1140;5;AB;comment\r\n"
            "1130;;--\n"
            "3130;xx;AB\r\n"
            "1130;05;CD\n"   // same code and zone as the first line: dropped
            "2130;5;AB\n"    // passes the line test, no table for qualifier 2
            "1B30;5;AB\n"
            "6130;7;ZZ");    // last line without an end
  TCidEpafFile csv;
  csv.LoadCidEpafFile(file);
  EXPECT_EQ(csv.FileName(), file);
  // Eight lines minus the header and 1B30, which fail the line test; the last line counts although
  // it has no line end.
  EXPECT_EQ(csv.Lines().size(), 6u);
  EXPECT_EQ(csv.Lines()[0], "1130,1140;5;AB;comment");
  TCidEpafTypesList set;
  set.Add("1999", "1", "AA");
  csv.FillCidEpafTypesList(&set);
  // 1999 is gone because the fill replaces the set; the comma list gives both 1130 and 1140, an
  // empty zone becomes xx, and 05 matches zone 5.
  EXPECT_EQ(Rows(set), (std::vector<std::string>{"1130/5/AB", "1130/xx/--", "1140/5/AB", "3130/xx/AB", "6130/7/ZZ"}));

  // A missing file loads no lines, and the load call does not throw.
  csv.LoadCidEpafFile(dir.File("missing.csv"));
  EXPECT_TRUE(csv.Lines().empty());
  csv.FillCidEpafTypesList(&set);
  EXPECT_EQ(set.GetCount(), 0);  // import replaces the whole table
}

TEST(CsvImport, EpafCidFill) {
  TTempDir dir;
  const std::string file = dir.File("in.csv");
  WriteText(file,
            "AB,AC;1130;5;comment\r\n"
            "AB;3130;6\r\n"     // AB has a conversion already
            "AD; 1130;5\r\n"    // blank before the code: skipped
            "AE;1130;05\r\n"
            "99;3401;1F2\n");
  TEpafCidFile csv;
  csv.LoadEpafCidFile(file);
  TEpafCidList table;
  table.Add("1999", "1", "ZZ");
  csv.FillEpafCidTypesList(&table);
  EXPECT_EQ(Rows(table), (std::vector<std::string>{"AB/1130/5", "AC/1130/5", "AE/1130/05", "99/3401/1F2"}));
  // Count runs to the highest filled slot: 99 sits in slot 775, so there are 776 slots, most of
  // them empty; AE keeps zone 05 as written.
  EXPECT_EQ(table.Count(), 776);
}

TEST(CsvExport, CidEpafBytes) {
  TTempDir dir;
  TCidEpafTypesList set;
  set.Add("6130", "5", "SN");
  set.Add("1130", "xx", "--");
  set.Add("1130", "1F", "SR");
  TCidEpafFile csv;
  const std::string file = dir.File("out.csv");
  ASSERT_TRUE(csv.EpafCommentList(&set, file));
  // Windows-1251 text with \r\n ends, two heading lines, then rows by CID code, zone xx written as
  // an empty field and a description column matching the EPAF code's comment.
  EXPECT_EQ(ReadText(file), Cp("Преобразование ContactID - EPAF\r\n"
                               "Коды ContactID (QXYZ);Зона/Пользователь;Код EPAF;Описание EPAF\r\n"
                               "1130;1F;SR;\r\n"
                               "1130;;--;Исключенный код (не преобразуется в код EPAF)\r\n"
                               "6130;5;SN;Тест Автоматический тест\r\n"));
  // An empty set writes no file.
  TCidEpafTypesList empty;
  EXPECT_FALSE(csv.EpafCommentList(&empty, dir.File("none.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.csv")));
}

TEST(CsvExport, EpafCidBytes) {
  TTempDir dir;
  TEpafCidList table;
  table.Add("1130", "", "SN");
  table.Add("1130", "05", "AA");
  table.Add("3401", "1F2", "RV");
  TEpafCidFile csv;
  const std::string file = dir.File("out.csv");
  ASSERT_TRUE(csv.EpafCommentList(&table, file));
  // Rows come in EPAF slot order (AA, RV, SN) whatever the order of the Add calls, and zones are
  // kept as written.
  EXPECT_EQ(ReadText(file), Cp("Преобразование EPAF - ContactID\r\n"
                               "Код EPAF;Коды ContactID (QXYZ);Зона/Пользователь;Описание EPAF\r\n"
                               "AA;1130;05;Тревога Зона 1\r\n"
                               "RV;3401;1F2;Переустановка Восстановление 220В\u00A0\r\n"
                               "SN;1130;;Тест Автоматический тест\r\n"));
  TEpafCidList empty;
  EXPECT_FALSE(csv.EpafCommentList(&empty, dir.File("none.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.csv")));
}

TEST(CsvExport, ReimportGivesTheSameTables) {
  TTempDir dir;
  TCidEpafTypesList set;
  set.Add("1130", "5", "AB");
  set.Add("1130", "xx", "--");
  set.Add("3401", "12", "OV");
  set.Add("6602", "", "SN");
  TEpafCidList table;
  table.Add("1130", "5", "AB");
  table.Add("3401", "", "OV");
  table.Add("1137", "3FE", "99");
  TCidEpafFile cidCsv;
  TEpafCidFile epafCsv;
  ASSERT_TRUE(cidCsv.EpafCommentList(&set, dir.File("a.csv")));
  ASSERT_TRUE(epafCsv.EpafCommentList(&table, dir.File("b.csv")));
  TCidEpafTypesList set2;
  TEpafCidList table2;
  cidCsv.LoadCidEpafFile(dir.File("a.csv"));
  cidCsv.FillCidEpafTypesList(&set2);
  epafCsv.LoadEpafCidFile(dir.File("b.csv"));
  epafCsv.FillEpafCidTypesList(&table2);
  // Export followed by import gives the same encoded tables, so the empty zone, the xx zone and
  // zone 3FE all survive the CSV form.
  EXPECT_EQ(set2.EncodeLists(), set.EncodeLists());
  EXPECT_EQ(table2.EncodeList(), table.EncodeList());
}

// An import counts what it skipped, and a read that fails half-way keeps the
// lines accepted before the failure (and says so).
TEST(CsvImport, CountsSkippedLinesAndKeepsLinesReadBeforeAFailure) {
  TTempDir dir;
  const std::string file = dir.File("commas.csv");
  WriteText(file, Cp("Коды ContactID (QXYZ);Зона/Пользователь;Код EPAF\r\n\r\n1130,5,AB\r\n1140;5;AB\r\n\n3130,,AB"));
  TCidEpafFile csv;
  csv.LoadCidEpafFile(file);
  // Of the six lines, the header, the comma-separated 1130 line and 3130 fail the line test; the
  // two empty lines are not counted at all, which gives 4 lines and 3 skipped.
  EXPECT_EQ(csv.Lines(), std::vector<std::string>{"1140;5;AB"});
  EXPECT_EQ(csv.ReadStats().Lines, 4u);
  EXPECT_EQ(csv.ReadStats().Skipped, 3u);
  EXPECT_FALSE(csv.ReadStats().Failed);

  // A descriptor that delivers two lines, then fails (a non-blocking pipe
  // with nothing more in it while its writer is still open).
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  const std::string text = "AB;1130;5\r\nxx\r\nAC;3130;";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  std::vector<std::string> lines;
  TCsvReadStats stats;
  // Lines accepted before the failure stay in lines, and the failure is reported both by the
  // EFileError throw and by stats.Failed with a message.
  EXPECT_THROW(Csv_ReadAcceptedLines(fds[0], "pipe", TEpafCidFile::IsEpafCidString, lines, stats), EFileError);
  EXPECT_EQ(lines, std::vector<std::string>{"AB;1130;5"});
  EXPECT_TRUE(stats.Failed);
  EXPECT_FALSE(stats.Error.empty());
  // Only xx counts as skipped; the unfinished AC line reaches neither the lines nor the skipped
  // count.
  EXPECT_EQ(stats.Skipped, 1u);
  ::close(fds[0]);
  ::close(fds[1]);
}
