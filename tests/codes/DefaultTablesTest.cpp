// The default conversion tables shipped in the program folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "CodesTestUtil.h"
#include "codes/CidEpafImage.h"
#include "codes/EpafCodeComment.h"
#include "common/FileUtils.h"

namespace {

struct TDefaults {
  // The constructor loads the default tables file for each test, and Loaded records whether that
  // load succeeded.
  TDefaults() { Loaded = LoadCidEpafFromCmlFile(KORVAN_DEFAULT_TABLES, &Set, &Objects, &Table); }
  TCidEpafTypesList Set;
  TEpafCidList Table;
  TPartObjNumberList Objects;
  bool Loaded = false;
};

// A missing conversion gives an empty string, so the comparison fails with the code in its message
// instead of dereferencing null.
std::string CommentOf(const TCidEpaf* e) { return e ? Cp1251ToUtf8(EpafCodeComment_GetComment(e->EpafCodeStr())) : ""; }

}  // namespace

TEST(DefaultTables, LoadAndFitTheDevice) {
  TDefaults d;
  ASSERT_TRUE(d.Loaded) << KORVAN_DEFAULT_TABLES;
  EXPECT_LE(std::filesystem::file_size(KORVAN_DEFAULT_TABLES), static_cast<uintmax_t>(cidEpafMaxDeviceImageSize));
  // Written exactly as the configurator would write the same tables.
  TByteArray bytes;
  ASSERT_TRUE(ReadFileBytes(KORVAN_DEFAULT_TABLES, bytes));
  EXPECT_EQ(CidEpaf_EncodeImage(&d.Set, &d.Objects, &d.Table), bytes);
}

TEST(DefaultTables, CidToEpafCoversTheUsualEvents) {
  TDefaults d;
  struct Case {
    const char* cid;
    const char* zone;
    const char* comment;
  } cases[] = {
      {"1130", "1", "Тревога Зона 1"},
      {"1130", "10", "Тревога Зона 10"},
      {"1130", "96", "Тревога Зона 96"},
      {"3130", "5", "Переустановка Зона 5"},
      {"1401", "3", "Снятие с охраны Пользователь 3"},
      {"1401", "50", "Снятие с охраны Пользователь 50"},
      {"3401", "20", "Постановка на охрану Пользователь 20"},
      {"3401", "21", "Постановка на охрану Пользователь 21"},
      {"3401", "xx", "Постановка на охрану Постановка на охрану"},
      {"1137", "xx", "Тревога тампера Оборудование вскрыто"},
      {"1301", "xx", "Неисправность Отсутствие 220В"},
      {"3302", "xx", "Переустановка АКБ восстановлен"},
      {"1602", "xx", "Тест Автоматический тест"},
      {"1120", "xx", "Тревожная кнопка. Нажатие тревожной кнопки"},
      {"1110", "xx", "Пожар Пожарная тревога"},
  };
  // The comments are stored in windows-1251 and converted to UTF-8 before they are compared with
  // the literals.
  for (const auto& c : cases)
    EXPECT_EQ(CommentOf(d.Set.GetByCidCodeZoneNumber(c.cid, c.zone)), c.comment) << c.cid << "/" << c.zone;
  // Zones of 1130 run to 96 in the default set; 97 has no conversion.
  EXPECT_EQ(d.Set.GetByCidCodeZoneNumber("1130", "97"), nullptr);
}

TEST(DefaultTables, EpafToCidMatches) {
  TDefaults d;
  // Every EPAF-to-CID conversion has its CID-to-EPAF counterpart.
  ASSERT_GT(d.Table.ActiveCount(), 0);
  for (int i = 0; i < d.Table.ActiveCount(); ++i) {
    const TEpafCid* e = d.Table.GetActiveRecord(i);
    // The EPAF-to-CID side writes a whole-code conversion as an empty zone and the CID-to-EPAF
    // side writes it as xx, so the lookup swaps one for the other.
    const std::string zone = e->ZoneNumberStr().empty() ? "xx" : e->ZoneNumberStr();
    const TCidEpaf* back = d.Set.GetByCidCodeZoneNumber(e->CidCodeStr(), zone);
    ASSERT_NE(back, nullptr) << e->EpafCodeStr();
    EXPECT_EQ(back->EpafCodeStr(), e->EpafCodeStr());
  }
}
