/*
 * Checks the port helpers and both watchers: port numbers taken from a node's trailing digits, and
 * USB identities parsed from an instance identifier and compared without regard to case. It also
 * covers a watcher that reports a fixed path appearing and vanishing as arrivals and removals, and
 * the udev watcher enumerating and starting on the running system. The fixed-path test creates and
 * removes a file in a temporary folder to play the device, and calls PortLost to report a hang-up.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "device/PortWatcher.h"

TEST(PortWatcher, PortNumberIsTheNodesTrailingNumber) {
  const std::vector<std::pair<QString, int>> cases = {
      {"/dev/ttyACM0", 0}, {"/dev/ttyUSB12", 12}, {"COM12", 12}, {"/tmp/korvan/port", -1}, {"", -1}};
  // A name with no trailing digits gives -1; the digits are read as one number, so ttyUSB12 gives
  // 12.
  for (const auto& [name, number] : cases) EXPECT_EQ(PortNumberOfName(name), number) << name.toStdString();
}

TEST(PortWatcher, UsbIdentityComesFromTheInstanceIdentifier) {
  const auto identity = ParseUsbInstanceId("USB\\VID_FFFF&PID_2331\\VEXA");
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->VendorId, "ffff");
  EXPECT_EQ(identity->ProductId, "2331");
  EXPECT_EQ(identity->Serial, "VEXA");
  // Rejected: an empty id, one without the serial part, a bus other than USB, and a three-digit
  // vendor.
  for (const char* bad : {"", "USB\\VID_FFFF&PID_2331", "PCI\\VID_FFFF&PID_2331\\VEXA", "USB\\VID_FFF&PID_2331\\VEXA"})
    EXPECT_FALSE(ParseUsbInstanceId(bad)) << bad;

  struct TCase {
    const char *Vendor, *Product, *Serial;
    bool Matches;
  };
  // Vendor, product and serial compare without regard to case; any differing part, or an empty
  // serial, fails the match.
  for (const TCase& c : std::vector<TCase>{{"ffff", "2331", "VEXA", true},
                                           {"FFFF", "2331", "Vexa", true},
                                           {"ffff", "2332", "VEXA", false},
                                           {"fffe", "2331", "VEXA", false},
                                           {"ffff", "2331", "VEXA2", false},
                                           {"ffff", "2331", "", false}})
    EXPECT_EQ(UsbIdentityMatches(*identity, c.Vendor, c.Product, c.Serial), c.Matches)
        << c.Vendor << " " << c.Product << " " << c.Serial;
}

TEST(PortWatcher, FixedPathAppearingIsAnArrivalAndVanishingARemoval) {
  QTemporaryDir dir;
  const QString path = dir.filePath("port");
  TFixedPathWatcher watcher(path, 5);
  std::vector<unsigned> events;
  QObject::connect(&watcher, &TPortWatcher::DeviceChange, [&](const TDeviceChange& c) {
    EXPECT_EQ(c.DevicePath, path);
    EXPECT_EQ(c.DeviceType, dbtDevTypDeviceInterface);
    events.push_back(c.Event);
  });
  // Before the path exists the watcher lists no port, which is an empty list rather than a
  // refusal.
  EXPECT_EQ(watcher.Enumerate(), QStringList{});
  watcher.Start();

  QFile(path).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, 3000));
  EXPECT_EQ(events[0], dbtDeviceArrival);
  EXPECT_EQ(watcher.Enumerate(), QStringList{path});

  QFile::remove(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 3000));
  EXPECT_EQ(events[1], dbtDeviceRemoveComplete);

  // A hang-up already counted as the removal: the path vanishing afterwards
  // brings no second one, the path coming back is a new arrival.
  QFile(path).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 3; }, 3000));
  watcher.PortLost(path);
  QFile::remove(path);
  QTest::qWait(40);
  EXPECT_EQ(events.size(), 3u);
  QFile(path).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 4; }, 3000));
  EXPECT_EQ(events[3], dbtDeviceArrival);

  // A hang-up of a port whose path stays arrives again at the next look.
  watcher.PortLost(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 5; }, 3000));
  EXPECT_EQ(events[4], dbtDeviceArrival);
}

TEST(PortWatcher, UdevEnumerationRunsAndMatchesOnlyTheIdentity) {
  // No device carries vendor 0000, product 0000.
  TUdevPortWatcher watcher("USB\\VID_0000&PID_0000\\NONE");
  const auto ports = watcher.Enumerate();
  ASSERT_TRUE(ports) << "udev refused to enumerate";
  EXPECT_TRUE(ports->isEmpty());
  // Watching can start and stop again (without udev's daemon the monitor stays silent).
  watcher.Start();
  watcher.Start();
  watcher.Stop();
  watcher.PortLost("/dev/ttyACM0");
}
