// The live lines of a fleet run: redrawn in place on a terminal, plain lines
// at each state and each tenth of a transfer otherwise.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>

#include "cli/CliFleetDisplay.h"

namespace {

// Out takes the live lines and Stream the messages; both are anonymous temporary files, read back
// by Read and closed in TearDown.
class FleetDisplay : public ::testing::Test {
protected:
  void SetUp() override {
    Out = std::tmpfile();
    Stream = std::tmpfile();
    ASSERT_TRUE(Out && Stream);
  }
  void TearDown() override {
    std::fclose(Out);
    std::fclose(Stream);
  }
  // Flushes before rewinding so that everything the display wrote through the same FILE is read
  // from the start.
  static std::string Read(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, static_cast<qsizetype>(n));
    return bytes.toStdString();
  }
  FILE* Out = nullptr;
  FILE* Stream = nullptr;
};

TEST_F(FleetDisplay, TerminalKeepsOneLinePerDeviceBelowTheMessages) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);
  TFleetDisplay display(Out, true, 80);
  display.Show("a", "/dev/ttyACM0", QStringLiteral("запись"), 40);
  // Within the redraw interval: drawn with the next message.
  display.Show("b", "/tmp/port2", QStringLiteral("подключение"), -1);
  display.Message(Stream, QStringLiteral("Готово: /tmp/port9"), true);
  display.Drop("a");
  display.Close();
  // Standard terminal escapes: move up the given rows, return to column 0 and clear to the end of
  // the screen.
  auto up = [](int rows) { return "\x1b[" + std::to_string(rows) + "A\r\x1b[J"; };
  // Trace: line a is drawn at once with 8 of 20 marks for 40%; b is held back; the message erases
  // one row, rings the bell, goes to Stream, and both lines are redrawn below it; Close leaves the
  // two rows erased.
  EXPECT_EQ(Read(Out), "/dev/ttyACM0  запись  [########............]  40%\n" + up(1) + "\a" +
                           "/dev/ttyACM0  запись  [########............]  40%\n"
                           "/tmp/port2    подключение\n" +
                           up(2));
  EXPECT_EQ(Read(Stream), "Готово: /tmp/port9\n");

  // A line never wraps: it is cut at the terminal's width.
  std::rewind(Out);
  TFleetDisplay narrow(Out, true, 10);
  narrow.Show("c", "/dev/serial/by-path/pci-0000", QStringLiteral("запись"), -1);
  // Width 10 leaves nine characters and the newline.
  EXPECT_EQ(Read(Out).substr(0, 10), "/dev/seri\n");
}

TEST_F(FleetDisplay, PlainLinesAtEachStateAndEachTenth) {
  TFleetDisplay display(Out, false);
  // 5 and 14 reach no new tenth and are not printed; 99 is, having passed several tenths; a new
  // state prints even at 0%.
  for (int percent : {0, 5, 10, 14, 20, 99, 100}) display.Show("a", "port1", QStringLiteral("запись"), percent);
  display.Show("a", "port1", QStringLiteral("применение"), -1);
  display.Show("a", "port1", QStringLiteral("проверка"), 0);
  display.Message(Stream, QStringLiteral("Отключите"), true);
  EXPECT_EQ(Read(Out),
            "port1: запись 0%\nport1: запись 10%\nport1: запись 20%\nport1: запись 99%\n"
            "port1: запись 100%\nport1: применение\nport1: проверка 0%\n");
  EXPECT_EQ(Read(Stream), "Отключите\n");
}

}  // namespace
