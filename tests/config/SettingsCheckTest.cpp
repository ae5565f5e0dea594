/*
 * Checks the validation and key lookup of the default settings tree. Nodes are found by level and
 * up to four tag numbers, with -1 for unused ones, or by a text key. FindSettingByKey,
 * SettingTagPath and ForEachValueNodeKey must agree on those keys. The number and string checks
 * build the user-facing messages, and CheckSettingValue turns text into a typed value.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TestLog.h"
#include "common/Cp1251.h"
#include "config/SettingsKey.h"
#include "config/SettingsXml.h"

namespace {

struct SettingsCheck : ::testing::Test {
  // Every test gets a freshly built default tree.
  void SetUp() override { ASSERT_TRUE(BuildDefaultSettings(Root)); }
  TSettingsList Root;
};

}  // namespace

TEST_F(SettingsCheck, RangeTexts) {
  // Single allowed values come first, separated by commas, followed by the range.
  EXPECT_EQ(Root.GetSetting(1, 19, 2, -1, -1)->GetRangeText(), "0,34560 ... 34815");
  EXPECT_EQ(Root.GetSetting(0, 1, -1, -1, -1)->GetRangeText(), "0 ... 9999");
}

TEST_F(SettingsCheck, Validators) {
  const TSetting* account = Root.GetSetting(0, 1, -1, -1, -1);
  const TSetting* code = Root.GetSetting(3, 21, 0, 4, 1);
  const TSetting* plmn = Root.GetSetting(2, 2, 0, 1, -1);
  const TSetting* name = Root.GetSetting(2, 2, 0, 0, -1);
  const TSetting* phone = Root.GetSetting(2, 23, 0, 0, -1);
  // Each number error ends with the node's range text and a full stop.
  const std::string rangeMsg = "Ошибка: Значение поля \"L\" должно быть числом в диапазоне ";
  const struct {
    const char* what;
    std::function<bool(std::string&)> check;
    bool ok;
    std::string message;
  } cases[] = {
      {"number in range", [&](std::string& m) { return account->CheckNumber(9999, "L", m); }, true, ""},
      {"number above", [&](std::string& m) { return account->CheckNumber(10000, "L", m); }, false,
       rangeMsg + "0 ... 9999."},
      {"single value", [&](std::string& m) { return code->CheckNumber(0, "L", m); }, true, ""},
      {"between single and range", [&](std::string& m) { return code->CheckNumber(50, "L", m); }, false,
       rangeMsg + "0,100 ... 999."},
      {"empty text", [&](std::string& m) { int64_t v; return account->CheckNumberText("", "L", v, m); }, false,
       rangeMsg + "0 ... 9999."},
      {"text with a letter", [&](std::string& m) { int64_t v; return account->CheckNumberText("12a", "L", v, m); },
       false, rangeMsg + "0 ... 9999."},
      {"exact length empty", [&](std::string& m) { return plmn->CheckString("", "L", m); }, true, ""},
      {"exact length", [&](std::string& m) { return plmn->CheckString("25001", "L", m); }, true, ""},
      {"exact length short", [&](std::string& m) { return plmn->CheckString("2500", "L", m); }, false,
       "Ошибка: Значение поля \"L\" должно пустым или иметь строку длиной 5 символов."},
      {"max length", [&](std::string& m) { return name->CheckString(std::string(16, 'a'), "L", m); }, true, ""},
      {"too long, blanks count", [&](std::string& m) { return name->CheckString(std::string(16, 'a') + " ", "L", m); },
       false, "Ошибка: Значение поля \"L\" должно иметь строку длиной не более 16 символов."},
      {"lone plus", [&](std::string& m) { return phone->CheckPhone("+", "L", m); }, true, ""},
      {"plus and digits", [&](std::string& m) { return phone->CheckPhone("+7", "L", m); }, true, ""},
      {"empty phone", [&](std::string& m) { return phone->CheckPhone("", "L", m); }, true, ""},
      {"dash", [&](std::string& m) { return phone->CheckPhone("8-900", "L", m); }, false,
       "Ошибка: Телефонный номер \"L\" должен быть вида \"[+]число\" длиной не более 20 символов (включая сивол +)."},
      {"21 digits", [&](std::string& m) { return phone->CheckPhone(std::string(21, '1'), "L", m); }, false,
       "Ошибка: Телефонный номер \"L\" должен быть вида \"[+]число\" длиной не более 20 символов (включая сивол +)."},
      {"20 with plus", [&](std::string& m) { return phone->CheckPhone("+" + std::string(19, '1'), "L", m); }, true, ""},
  };
  // On success the message must stay empty; on failure it must be exactly the expected text.
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(c.check(message), c.ok) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
  // On success CheckNumberText also returns the parsed number.
  int64_t v = 0;
  std::string m;
  EXPECT_TRUE(account->CheckNumberText("42", "L", v, m));
  EXPECT_EQ(v, 42);
}

// A key is either tag numbers or names at each level. A CSP element can be named Value_3, and
// names and numbers can be mixed. Keys are case-sensitive, and a container such as CSP is itself
// found.
TEST_F(SettingsCheck, KeysNameNodes) {
  const struct {
    const char* key;
    int level, t0, t1, t2, t3;
  } found[] = {
      {"1", 0, 1, -1, -1, -1},          {"ACCOUNT", 0, 1, -1, -1, -1},        {"CSP.1.APN", 2, 2, 1, 2, -1},
      {"21.0.4.1", 3, 21, 0, 4, 1},     {"ZONE.0.STATE_CODE.1", 3, 21, 0, 4, 1}, {"GSM.SIM_REGIM.2", 2, 15, 2, 2, -1},
      {"KORVAN_OUT.KEY", 1, 19, 2, -1, -1}, {"CSP.Value_3.NAME", 2, 2, 3, 0, -1}, {"GPRS.0.2.SOCK_ON_ERROR", 3, 8, 0, 2, 1},
      {"CSD_NUMBERS.0.3", 2, 23, 0, 3, -1}, {"TRACE.MAX_LEVEL.17", 2, 7, 1, 17, -1}, {"CSP", 0, 2, -1, -1, -1},
  };
  for (const auto& f : found) {
    EXPECT_EQ(FindSettingByKey(Root, f.key), Root.GetSetting(f.level, f.t0, f.t1, f.t2, f.t3)) << f.key;
  }
  // Rejected: empty keys, unknown names, indexes with no node, paths below a value node, empty
  // segments and trailing dots.
  for (const char* missing : {"", "NOPE", "9.6", "CSP.6.NAME", "ACCOUNT.0", "CSP..1", "csp.1.APN", "21.0.4.1.0", "1."})
    EXPECT_EQ(FindSettingByKey(Root, missing), nullptr) << missing;
  // SettingTagPath always gives the numeric form.
  EXPECT_EQ(SettingTagPath(*Root.GetSetting(3, 21, 0, 2, 1)), "21.0.2.1");
  EXPECT_EQ(SettingTagPath(*Root.GetSetting(0, 100, -1, -1, -1)), "100");
}

TEST_F(SettingsCheck, EveryValueNodeHasAKeyThatFindsIt) {
  std::set<std::string> keys;
  std::vector<std::string> inOrder;
  // Keys produced for value nodes must lead back to the same node, use names rather than Value_ or
  // a leading digit, and never repeat.
  ForEachValueNodeKey(Root, [&](const TSetting& node, const std::string& key) {
    EXPECT_EQ(FindSettingByKey(Root, key), &node) << key;
    EXPECT_EQ(key.find("Value_"), std::string::npos) << key;
    EXPECT_FALSE(key.empty() || (key[0] >= '0' && key[0] <= '9')) << key;
    keys.insert(key);
    inOrder.push_back(key);
  });
  int count = 0;
  ForEachValueNode(Root, [&](const TSetting&) { ++count; });
  // Equal counts mean no two value nodes share a key.
  EXPECT_EQ(static_cast<int>(keys.size()), count);
  for (const char* key : {"ACCOUNT", "CSP.4.NAME", "GSM.SIM_REGIM.0", "ZONE.3.STATE_CODE.1", "GPRS.0.2.SOCK_ON_ERROR",
                          "CSD_NUMBERS.0.0", "TRACE.MAX_LEVEL.0", "KORVAN_OUT.KEY"})
    EXPECT_TRUE(keys.count(key)) << key;
  EXPECT_EQ(inOrder.front(), "ACCOUNT");

  const struct {
    const char* key;
    const char* limits;
  } limits[] = {
      {"ACCOUNT", "0 ... 9999"},          {"KORVAN_OUT.KEY", "0,1792 ... 2047"},
      {"EXT232.DEV_TYPE", "4,0 ... 3"},   {"KORVAN_OUT.AUTOTEST_EPAF_NUMBER", "2048,0 ... 775"},
      {"CSP.0.PLMN", "0|5"},              {"CSD_NUMBERS.0.0", "[+]digits<=20"},
  };
  // SettingLimitsText uses compact forms: an exact length or empty, written "0|5", and the phone
  // pattern.
  for (const auto& l : limits) EXPECT_EQ(SettingLimitsText(*FindSettingByKey(Root, l.key)), l.limits) << l.key;
}

// For the same node, GetRangeText reports a different range from SettingLimitsText.
// CheckSettingValue checks against the limits text, so 34560 is rejected for KORVAN_OUT.KEY.
TEST_F(SettingsCheck, ValuesTypedForNodes) {
  const struct {
    const char* key;
    std::string text;
    bool ok;
    int64_t number;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"ACCOUNT", "9999", true, 9999, "", ""},
      {"ACCOUNT", "10000", false, 0, "", "Ошибка: Значение поля \"ACCOUNT\" должно быть числом в диапазоне 0 ... 9999."},
      {"ACCOUNT", "-1", false, 0, "", "Ошибка: Значение поля \"ACCOUNT\" должно быть числом в диапазоне 0 ... 9999."},
      {"ACCOUNT", "", false, 0, "", "Ошибка: Значение поля \"ACCOUNT\" должно быть числом в диапазоне 0 ... 9999."},
      {"KORVAN_OUT.KEY", "0", true, 0, "", ""},
      {"KORVAN_OUT.KEY", "1792", true, 1792, "", ""},
      {"KORVAN_OUT.KEY", "2047", true, 2047, "", ""},
      {"KORVAN_OUT.KEY", "34560", false, 0, "",
       "Ошибка: Значение поля \"KORVAN_OUT.KEY\" должно быть числом в диапазоне 0,1792 ... 2047."},
      {"KORVAN_OUT.KEY", "x", false, 0, "",
       "Ошибка: Значение поля \"KORVAN_OUT.KEY\" должно быть числом в диапазоне 0,1792 ... 2047."},
      {"EXT232.DEV_TYPE", "4", true, 4, "", ""},
      {"EXT232.DEV_TYPE", "5", false, 0, "",
       "Ошибка: Значение поля \"EXT232.DEV_TYPE\" должно быть числом в диапазоне 4,0 ... 3."},
      {"KORVAN_OUT.AUTOTEST_EPAF_NUMBER", "2048", true, 2048, "", ""},
      // A default outside the limits is still the default.
      {"TRACE.MAX_LEVEL.3", "0", true, 0, "", ""},
      {"TRACE.MAX_LEVEL.3", "11", false, 0, "",
       "Ошибка: Значение поля \"TRACE.MAX_LEVEL.3\" должно быть числом в диапазоне 1 ... 10."},
      {"21.0.4.1", "0", true, 0, "", ""},
      {"21.0.4.1", "99", false, 0, "", "Ошибка: Значение поля \"21.0.4.1\" должно быть числом в диапазоне 0,100 ... 999."},
      {"CSP.0.PLMN", "2500", false, 0, "",
       "Ошибка: Значение поля \"CSP.0.PLMN\" должно пустым или иметь строку длиной 5 символов."},
      {"CSP.0.NAME", "Мой оператор", true, 0, Utf8ToCp1251("Мой оператор"), ""},
      {"CSP.0.NAME", "€", true, 0, "\x88", ""},
      {"CSP.0.NAME", "日本", false, 0, "",
       "Ошибка: Значение поля \"CSP.0.NAME\" содержит символы, которых нет в кодировке windows-1251."},
      {"CSD_NUMBERS.0.0", "+79001234567", true, 0, "+79001234567", ""},
      {"CSD_NUMBERS.0.0", "8-900", false, 0, "",
       "Ошибка: Телефонный номер \"CSD_NUMBERS.0.0\" должен быть вида \"[+]число\" длиной не более 20 символов "
       "(включая сивол +)."},
  };
  for (const auto& c : cases) {
    const TSetting* node = FindSettingByKey(Root, c.key);
    ASSERT_NE(node, nullptr) << c.key;
    TSettingValue value;
    std::string message;
    // Numbers go into value.Number, and text goes into value.Text converted to the code page.
    // Characters the code page lacks are rejected with their own message.
    EXPECT_EQ(CheckSettingValue(*node, c.text, c.key, value, message), c.ok) << c.key << "=" << c.text;
    EXPECT_EQ(message, c.message) << c.key << "=" << c.text;
    if (c.ok) {
      EXPECT_EQ(value.Number, c.number) << c.key;
      EXPECT_EQ(value.Text, c.bytes) << c.key;
    }
  }
  // Containers take no value.
  TSettingValue value;
  std::string message;
  // A container such as CSP rejects any value.
  EXPECT_FALSE(CheckSettingValue(*FindSettingByKey(Root, "CSP"), "1", "CSP", value, message));
}
