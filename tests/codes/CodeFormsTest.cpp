// The text forms of codes, zones and EPAF codes on both sides, and the EPAF
// comment table.
#include <gtest/gtest.h>

#include "CodesTestUtil.h"
#include "TestLog.h"
#include "codes/CidEpaf.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/EpafCodeComment.h"

// The two sides differ. The CID-to-EPAF check accepts qualifier 6 and 3FFF, while the EPAF-to-CID
// check rejects both. Every rejected text converts to 0x3FFF, whereas 6130 still converts to
// 0x6130. "1A30" is rejected while "1b3c" passes, so validity is more than being hex digits.
TEST(CodeForms, CidCodeTexts) {
  struct Case {
    const char* text;
    bool cidEpafValid;
    bool epafCidValid;
    uint16_t epafCidNumber;
  } cases[] = {
      {"1130", true, true, 0x1130},  {"3B4F", true, true, 0x3B4F}, {"6E01", true, false, 0x6E01},
      {"3FFE", true, true, 0x3FFE},  {"3FFF", true, false, 0x3FFF}, {"6130", true, false, 0x6130},
      {"1a30", false, false, 0x3FFF}, {"1A30", false, false, 0x3FFF}, {"2130", false, false, 0x3FFF},
      {"113", false, false, 0x3FFF}, {"61", false, false, 0x3FFF},  {"1G30", false, false, 0x3FFF},
      {"11300", false, false, 0x3FFF}, {"", false, false, 0x3FFF}, {" 113", false, false, 0x3FFF},
      {"1b3c", true, true, 0x1B3C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CidEpaf_IsValidCidCodeStr(c.text), c.cidEpafValid);
    EXPECT_EQ(EpafCid_IsValidCidCodeStr(c.text), c.epafCidValid);
    EXPECT_EQ(EpafCid_CidCodeStrToNum(c.text), c.epafCidNumber);
  }
}

TEST(CodeForms, CidEpafZoneTexts) {
  struct Case {
    const char* text;
    int16_t number;
  } cases[] = {
      {"", 0xAAA}, {"xx", 0xAAA}, {"x5", 0xAAA}, {"5x", 0xAAA}, {"XX", -1},   {"5", 5},
      {"0F", 15},  {"FFF", 0xFFF}, {"1000", 0xAAA}, {"FFFFFFFF", 0xAAA}, {"1A", -1}, {"aa", -1},
      {"G", -1},   {"123456789", -1}, {"0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CidEpaf_ZoneNumberStrToNum(c.text), c.number);
    // Validity is exactly number != -1, so texts that map to the any-zone value 0xAAA count as
    // valid.
    EXPECT_EQ(CidEpaf_IsValidZoneNumberStr(c.text), c.number != -1);
  }
  EXPECT_EQ(CidEpaf_ZoneNumberToStr(0x1F), "1F");
  EXPECT_EQ(CidEpaf_ZoneNumberToStr(0xAAA), "xx");
  EXPECT_EQ(CidEpaf_ZoneNumberToStr(-1), "");
  EXPECT_EQ(CidEpaf_ZoneNumberToStr(10), "A");  // not read back: the letter A is reserved
  EXPECT_EQ(CidEpaf_ZoneNumberToStr(0), "0");
}

TEST(CodeForms, EpafCidZoneTexts) {
  // Zones up to 3FE pass; 3FF and above fail, as does 1A.
  for (const char* valid : {"", "3FE", "0", "1f"}) EXPECT_TRUE(EpafCid_IsValidZoneNumberStr(valid)) << valid;
  for (const char* invalid : {"3FF", "400", "1A", "G", "-1"})
    EXPECT_FALSE(EpafCid_IsValidZoneNumberStr(invalid)) << invalid;
}

// Letter pairs map to first*26+second, so BA = 26 and SN = 18*26+13 = 481. Digit pairs follow from
// 676, so 99 = 775. Only the first two characters are read, so AB7 = 1. Invalid text gives 1024.
// Dash forms give 2048 on the CID-to-EPAF side but 1024 on the other.
TEST(CodeForms, EpafCodeTexts) {
  struct Case {
    const char* text;
    uint16_t cidEpaf;
    uint16_t epafCid;
  } cases[] = {
      {"AA", 0, 0},         {"AB", 1, 1},         {"BA", 26, 26},       {"ZZ", 675, 675},
      {"00", 676, 676},     {"99", 775, 775},     {"SN", 481, 481},     {"AB7", 1, 1},
      {"A", 1024, 1024},    {"ab", 1024, 1024},   {"", 1024, 1024},     {"--", 2048, 1024},
      {"-A", 2048, 1024},   {"A-", 2048, 1024},   {"A1", 1024, 1024},   {" AB", 1024, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CidEpaf_EpafCodeStrToNum(c.text), c.cidEpaf);
    EXPECT_EQ(EpafCid_EpafCodeStrToNum(c.text), c.epafCid);
    EXPECT_EQ(CidEpaf_IsValidEpafCodeStr(c.text), c.cidEpaf != 1024);
    EXPECT_EQ(EpafCid_IsValidEpafCodeStr(c.text), c.epafCid != 1024);
  }
  // Every number from 0 to 775 survives a round trip, and both sides print it the same way.
  for (uint16_t n = 0; n <= 775; ++n) {
    EXPECT_EQ(CidEpaf_EpafCodeStrToNum(CidEpaf_EpafCodeToStr(n)), n);
    EXPECT_EQ(EpafCid_EpafCodeToStr(n), CidEpaf_EpafCodeToStr(n));
  }
  for (uint16_t n : {776, 1024, 4095}) EXPECT_EQ(CidEpaf_EpafCodeToStr(n), "") << n;
  EXPECT_EQ(CidEpaf_EpafCodeToStr(2048), "--");
  EXPECT_EQ(EpafCid_EpafCodeToStr(2048), "");
}

TEST(CodeForms, CidCodeOfEpafCidRecord) {
  // FF FF FF and 3F FF FF both give 0x3FFF, the value the text converters return for rejected
  // codes.
  EXPECT_EQ(EpafCid_GetCidCodeFromCidCodeZoneNumber(Bytes("FF FF FF").data()), 0x3FFF);
  EXPECT_EQ(EpafCid_GetCidCodeFromCidCodeZoneNumber(Bytes("3F FF FF").data()), 0x3FFF);
  EXPECT_EQ(EpafCid_GetCidCodeFromCidCodeZoneNumber(Bytes("11 30 05").data()), 0x1130);
  EXPECT_EQ(EpafCid_GetCidCodeFromCidCodeZoneNumber(Bytes("10 00 05").data()), 0);  // event code 0
  EXPECT_EQ(EpafCid_GetCidCodeFromCidCodeZoneNumber(Bytes("01 30 05").data()), 0);  // qualifier 0
  EXPECT_EQ(EpafCid_GetCidCodeFromCidCodeZoneNumber(Bytes("3F FE FF").data()), 0x3FFE);
}

TEST(CodeForms, CommentTable) {
  const auto& table = EpafCodeComments();
  ASSERT_EQ(table.size(), 709u);
  EXPECT_EQ(table.front().Code, "AA");
  EXPECT_EQ(table.back().Code, "--");
  // Sorted by EPAF number, every code once; the gaps are the codes without a comment.
  int nbsp = 0;
  // Strictly rising EPAF numbers prove the table is sorted with each code at most once. Codes
  // without a comment are simply absent, giving 709 entries out of 777.
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    EXPECT_LT(CidEpaf_EpafCodeStrToNum(table[i].Code), CidEpaf_EpafCodeStrToNum(table[i + 1].Code)) << table[i].Code;
    // Five comments end in a no-break space, held as byte 0xA0, which is why the expected texts
    // pass through Cp before comparison.
    if (!table[i].Comment.empty() && static_cast<uint8_t>(table[i].Comment.back()) == 0xA0) ++nbsp;
  }
  EXPECT_EQ(nbsp, 5);
  struct Case {
    const char* code;
    const char* comment;
  } cases[] = {
      {"SN", "Тест Автоматический тест"},
      {"AA", "Тревога Зона 1"},
      {"DR", "Тревога Зона 96"},
      {"DS", "Переустановка Зона 1"},
      {"OU", "Постановка на охрану Главный код"},
      {"UA", "Постановка на охрану Пользователь 21"},
      {"23", "Снятие с охраны Пользователь 96"},
      {"RV", "Переустановка Восстановление 220В\u00A0"},
      {"TN", "Неисправность Ретранслятор\u00A0"},
      {"ST", "Неисправность Беспроводное оборудование"},
      {"99", "Система Неизвестное событие"},
      {"--", "Исключенный код (не преобразуется в код EPAF)"},
      {"SR", ""}, {"XZ", ""}, {"98", ""}, {"", ""}, {"ab", ""}, {" AB", ""}, {"SNX", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EpafCodeComment_GetComment(c.code), Cp(c.comment)) << c.code;
}

TEST(CodeForms, InvalidTextsWriteNoLog) {
  TTestLog log;
  CidEpaf_ZoneNumberStrToNum("G");
  EpafCid_CidCodeStrToNum("zz");
  CidEpaf_IsValidCidCodeStr("1G30");
  // Converting or checking invalid text must not write to the log.
  EXPECT_EQ(log.Lines(), 0);
}

TEST(CodeForms, MessagesCarryTheUnitsCaptions) {
  // With no message box installed the call returns 0, so a yes/no question is never answered Yes.
  EXPECT_EQ(CidEpaf_ShowMessage("x", mbQuestionYesNo), 0);  // no message box installed: never Yes
  std::vector<std::string> shown;
  Codes_SetMessageBox([&](const std::string& caption, const std::string& text, int style) {
    shown.push_back(caption + "|" + text + "|" + std::to_string(style));
    return idYes;
  });
  EXPECT_EQ(CidEpaf_ShowMessage(CodesMessage::ReplaceLoadedQuestion, mbQuestionYesNo), idYes);
  EXPECT_EQ(EpafCid_ShowMessage("b", mbIconError), idYes);
  Codes_SetMessageBox(nullptr);
  // Each unit puts its own caption on the box. mbQuestionYesNo arrives as style 36 and mbIconError
  // as 16.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Преобразование кодов ContactID в коды EPAF|Есть загруженное преобразование. Загрузить новое?|36",
                       "Преобразование кодов EPAF в коды ContactID|b|16"}));
}
