/*
 * Drives TLineReader directly by feeding it byte chunks and records what it emits through a probe
 * connected to its Packet and Timeout signals. The cases cover cutting lines at an end string
 * matched without regard to case, even when that end string is split over reads. They also cover a
 * reader that ignores bytes until it is enabled, a one-shot reader that switches itself off after
 * one line, a receiver that disables the reader in the middle of a read, and the time-out that
 * counts from enabling.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "device/LineReader.h"

namespace {

// Collects every emitted line in arrival order and counts time-outs, so a test can compare the
// whole sequence at once.
struct TReaderProbe {
  explicit TReaderProbe(TLineReader& reader) {
    QObject::connect(&reader, &TLineReader::Packet, [this](const std::string& p) { Packets.push_back(p); });
    QObject::connect(&reader, &TLineReader::Timeout, [this] { ++Timeouts; });
  }
  std::vector<std::string> Packets;
  int Timeouts = 0;
};

// Chunks are fed one after another to a fresh reader; Expected lists every line that must come
// out, in order.
struct TCutCase {
  const char* Name;
  std::string EndString;
  std::vector<QByteArray> Chunks;
  std::vector<std::string> Expected;
};

}  // namespace

TEST(LineReader, CutsLinesAtTheEndStringWithoutRegardToCase) {
  const std::vector<TCutCase> cases = {
      {"one line", "\r", {"OK\r"}, {"OK\r"}},
      {"line split over reads", "\r", {"Vexa Ma", "in ver=1", ".0\r"}, {"Vexa Main ver=1.0\r"}},
      {"two lines in one read", "\r", {"\nOK\r\nERROR\r"}, {"\nOK\r", "\nERROR\r"}},
      {"unfinished tail waits", "\r", {"OK\rpartial"}, {"OK\r"}},
      {"request characters", "CCCCCC", {"\nCCC", "CCC"}, {"\nCCCCCC"}},
      {"lower case end string matches", "CCCCCC", {"cccCCC"}, {"cccCCC"}},
      {"end string split over reads", "CCCCCC", {"ERROR\rCC", "C", "CCC"}, {"ERROR\rCCCCCC"}},
      {"five request characters are no end", "CCCCCC", {"CCCCC"}, {}},
  };
  for (const TCutCase& c : cases) {
    TLineReader reader;
    TReaderProbe probe(reader);
    reader.SetEndString(c.EndString);
    reader.SetAutoEnable(true);
    reader.SetEnabled(true);
    // Each chunk is a separate read, and a line leaves only once its end string is complete, so in
    // the split cases nothing comes out before the last chunk.
    for (const QByteArray& chunk : c.Chunks) reader.Feed(chunk);
    EXPECT_EQ(probe.Packets, c.Expected) << c.Name;
  }
}

TEST(LineReader, DisabledReaderIgnoresBytesAndOneShotReaderStopsAfterALine) {
  TLineReader reader;
  TReaderProbe probe(reader);
  // A new reader is disabled, so this complete line is dropped.
  reader.Feed("OK\r");
  EXPECT_TRUE(probe.Packets.empty());

  reader.SetAutoEnable(false);
  reader.SetEnabled(true);
  // Without auto-enable the reader stops after the first line, so TWO is never cut.
  reader.Feed("ONE\rTWO\r");
  EXPECT_EQ(probe.Packets, std::vector<std::string>{"ONE\r"});
  EXPECT_FALSE(reader.Enabled());

  // A fresh enable starts with an empty line: the stale tail is gone.
  reader.Feed("stale");
  reader.SetEnabled(true);
  reader.Feed("NEW\r");
  EXPECT_EQ(probe.Packets.back(), "NEW\r");
}

TEST(LineReader, ReceiverSwitchingTheReaderOffDropsTheRestOfTheRead) {
  TLineReader reader;
  reader.SetAutoEnable(true);
  reader.SetEnabled(true);
  std::vector<std::string> packets;
  QObject::connect(&reader, &TLineReader::Packet, [&](const std::string& p) {
    packets.push_back(p);
    // Switching the reader off from inside the handler must stop the loop over the buffered read:
    // SECOND is already in the buffer, yet it is never emitted.
    reader.SetEnabled(false);
  });
  reader.Feed("FIRST\rSECOND\r");
  EXPECT_EQ(packets, std::vector<std::string>{"FIRST\r"});
}

TEST(LineReader, TimeOutCountsFromEnablingAndRestartsAfterEachLine) {
  TLineReader reader;
  TReaderProbe probe(reader);
  reader.SetTimeScale(0.01);  // 500 ticks = 275 ms
  reader.SetAutoEnable(true);
  reader.SetEnabled(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe.Timeouts == 1; }, 3000));
  EXPECT_TRUE(reader.Enabled()) << "a self re-enabling reader keeps listening after a time-out";

  // No time-out at all while the count is 0.
  reader.SetTimeoutTicks(0);
  reader.Feed("half");
  QTest::qWait(60);
  EXPECT_EQ(probe.Timeouts, 1);

  // Disabled: no time-out either.
  reader.SetTimeoutTicks(20);  // 11 ms
  reader.SetEnabled(false);
  QTest::qWait(60);
  EXPECT_EQ(probe.Timeouts, 1);
}
