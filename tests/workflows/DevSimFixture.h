#pragma once
// korvan-devsim as a test peer: started on a link in a private folder, ended
// with "quit". Faults and plug/unplug go to its standard input.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class TDevSim {
public:
  // Extra: options such as --main-version 3.1.0.7 or --fault hardware=3.2.
  explicit TDevSim(const QStringList& extra = {}) {
    Link = Dir.filePath("ttyKorvan");
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-devsim"),
                  QStringList{"--link", Link, "--state-dir", Dir.filePath("device"), "--restart-ms", "300"} + extra);
    Ready = QTest::qWaitFor(
        [&] {
          Output += Process.readAllStandardOutput();
          return Output.contains("ready") || Process.state() == QProcess::NotRunning;
        },
        15000) &&
            Output.contains("ready");
  }
  ~TDevSim() {
    Command("quit");
    if (!Process.waitForFinished(5000)) {
      Process.kill();
      Process.waitForFinished(2000);
    }
  }
  void Command(const QString& line) {
    Process.write((line + "\n").toUtf8());
    Process.waitForBytesWritten(1000);
  }

  QTemporaryDir Dir;
  QString Link;
  QProcess Process;
  QByteArray Output;
  bool Ready = false;
};

// Tests of whole workflows run with every device wait shortened. The device
// asks for an upload with a "C" every 500 ms and the link waits for six of
// them, so the 20 s guard of that wait must stay above 3 s.
inline void UseShortDeviceWaits() { qputenv("KORVAN_TIME_SCALE", "0.2"); }
