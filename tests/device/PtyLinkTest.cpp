// The real serial link and the fixed-path watcher on pseudo-terminals: the
// device side is the terminal's master, played by the test.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "FakeDevice.h"

namespace {

// One pseudo-terminal whose slave is reachable through a link at Path, the
// way the simulator offers its port.
class TPtyDevice {
public:
  explicit TPtyDevice(const QString& path) : FPath(path) {
    int slave = -1;
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&FMaster, &slave, name, &raw, nullptr) != 0) return;
    ::close(slave);
    ::fcntl(FMaster, F_SETFL, O_NONBLOCK);
    QFile::remove(path);
    QFile::link(QString::fromLatin1(name), path);
    FNotifier = std::make_unique<QSocketNotifier>(FMaster, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
      char buf[4096];
      const ssize_t n = ::read(FMaster, buf, sizeof buf);
      if (n > 0) Received.append(buf, static_cast<qsizetype>(n));
      // EIO: nobody holds the other side open yet.
      if (n < 0 && errno == EIO) FNotifier->setEnabled(false);
    });
  }
  ~TPtyDevice() { Unplug(); }
  bool Ok() const { return FMaster >= 0; }
  void Send(const QByteArray& bytes) { ASSERT_EQ(::write(FMaster, bytes.constData(), bytes.size()), bytes.size()); }
  // Re-arms reading once the controller holds the slave open.
  void Listen() { FNotifier->setEnabled(true); }
  void Unplug() {
    FNotifier.reset();
    if (FMaster >= 0) ::close(FMaster);
    FMaster = -1;
    QFile::remove(FPath);
  }
  QByteArray Received;

private:
  QString FPath;
  int FMaster = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace

TEST(PtyLink, CarriesBytesBothWaysAndReportsTheHangUp) {
  QTemporaryDir dir;
  const QString path = dir.filePath("port");
  TPtyDevice device(path);
  ASSERT_TRUE(device.Ok());

  TQtSerialLink link;
  QByteArray received;
  int opened = 0, lost = 0;
  QObject::connect(&link, &TSerialLink::DataReceived, [&](const QByteArray& b) { received += b; });
  QObject::connect(&link, &TSerialLink::Opened, [&] { ++opened; });
  QObject::connect(&link, &TSerialLink::Lost, [&] { ++lost; });
  EXPECT_FALSE(link.Open(dir.filePath("no-such-port")));
  ASSERT_TRUE(link.Open(path));
  EXPECT_EQ(opened, 1);
  link.SetDTR(false);  // a pseudo-terminal has no modem lines: no error, no loss
  link.SetRTS(true);
  device.Listen();

  link.Write("VERSION?\r\n");
  ASSERT_TRUE(WaitFor([&] { return device.Received == "VERSION?\r\n"; }));
  EXPECT_EQ(link.BytesToWrite(), 0);
  device.Send("Vexa Main ver=3.1.7\r");
  ASSERT_TRUE(WaitFor([&] { return received == "Vexa Main ver=3.1.7\r"; }));

  device.Unplug();
  ASSERT_TRUE(WaitFor([&] { return lost == 1; }));
  link.Close();
  EXPECT_THROW(link.Write("x"), EDeviceError);
}

TEST(PtyLink, ControllerFollowsANamedPortThatComesAndGoes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("port");
  TVexaController controller("Vexa", "USB\\VID_FFFF&PID_2331\\VEXA");
  controller.SetTimeScale(0.01);
  controller.SetFixedPort(path);
  TEventLog events(controller);
  controller.SetControllerMode(cmCommand);
  controller.SetActive(true);
  EXPECT_EQ(controller.DeviceState(), dsSearching);

  auto device = std::make_unique<TPtyDevice>(path);
  ASSERT_TRUE(device->Ok());
  ASSERT_TRUE(WaitFor([&] { return controller.DeviceState() & dsFound; }));
  EXPECT_EQ(controller.PortName(), path);
  device->Listen();
  ASSERT_TRUE(WaitFor([&] { return device->Received == "VERSION?\r\n"; }));
  device->Send("Vexa Main ver=3.1.7\r");
  ASSERT_TRUE(WaitFor([&] { return controller.IsReady(); }));

  // Unplugged: the hang-up and the vanished path make one removal.
  const int before = events.StateChanges;
  device->Unplug();
  ASSERT_TRUE(WaitFor([&] { return controller.DeviceState() == dsSearching; }));
  QTest::qWait(50);
  EXPECT_EQ(events.StateChanges, before + 1);
  EXPECT_FALSE(controller.IsConnected());

  // Plugged in again (now in its bootloader): found and restarted into the main program.
  device.reset();
  device = std::make_unique<TPtyDevice>(path);
  ASSERT_TRUE(WaitFor([&] { return controller.DeviceState() & dsFound; }));
  device->Listen();
  ASSERT_TRUE(WaitFor([&] { return device->Received == "VERSION?\r\n"; }));
  device->Send("Vexa Bootloader ver=1.2\r");
  ASSERT_TRUE(WaitFor([&] { return device->Received.endsWith("START_MAIN\r\n"); }));
  EXPECT_EQ(controller.Command(), dcStartMain);
}
