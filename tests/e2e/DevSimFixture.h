#pragma once
// korvan-devsim on a pseudo-terminal in a folder of its own, and korvan-cli run
// against it, both as the installer runs them.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

struct TCliRun {
  int ExitCode = -1;
  QString Out, Err;
};

// Starts korvan-cli with Args in Folder, on the time scale, without a port
// from the environment.
inline void StartKorvanCli(QProcess& p, const QString& folder, const QStringList& args, double timeScale) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KORVAN_TIME_SCALE", QString::number(timeScale));
  env.remove("KORVAN_PORT");
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(folder);
  p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
}

inline TCliRun RunKorvanCli(const QString& folder, const QStringList& args, double timeScale) {
  QProcess p;
  StartKorvanCli(p, folder, args, timeScale);
  p.waitForFinished(120000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class TDevSim {
public:
  // Starts the simulator with Args added to its link and state folder;
  // Prepare may first put files into the state folder. Link: where the
  // simulator links its terminal (empty: "port" in its own folder).
  explicit TDevSim(const QStringList& args = {}, const std::function<void(const QDir& state)>& prepare = {},
                   const QString& link = {}) {
    Port = link.isEmpty() ? Dir.filePath("port") : link;
    QDir(Dir.path()).mkpath("state");
    if (prepare) prepare(QDir(Dir.filePath("state")));
    Sim.setProgram(QStringLiteral(KORVAN_BIN_DIR "/korvan-devsim"));
    Sim.setArguments(QStringList{"--link", Port, "--state-dir", Dir.filePath("state"), "--restart-ms", "200"} + args);
    Sim.setProcessChannelMode(QProcess::SeparateChannels);
    Sim.start();
    Ready = Sim.waitForStarted(10000) && Sim.waitForReadyRead(10000) && Sim.readLine().startsWith("ready");
  }
  ~TDevSim() {
    Sim.write("quit\n");
    if (!Sim.waitForFinished(5000)) {
      Sim.kill();
      Sim.waitForFinished(5000);
    }
  }
  // A line for the simulator's standard input (a fault word, unplug, plug),
  // sent before the test goes on.
  void Control(const QString& word) {
    Sim.write((word + "\n").toUtf8());
    Sim.waitForBytesWritten(5000);
  }

  // Runs korvan-cli with Args and the port of this simulator, in Dir. The
  // simulator asks for an upload every 500 ms and the go-ahead takes six
  // requests, so the 20 s start guard may shrink only to a few seconds.
  TCliRun Cli(const QStringList& args, double timeScale = 0.25) const {
    return RunKorvanCli(Dir.path(), args + QStringList{"--port", Port, "--wait", "20"}, timeScale);
  }
  QString File(const QString& name) const { return Dir.filePath(name); }

  // Starts korvan-cli with Args and this simulator's port without waiting for it.
  void StartCli(QProcess& p, const QStringList& args, double timeScale = 0.25) const {
    StartKorvanCli(p, Dir.path(), args + QStringList{"--port", Port, "--wait", "20"}, timeScale);
  }
  // Waits until the simulator's log (its standard error) holds Text Count times.
  bool WaitForLog(const QString& text, int ms = 20000, int count = 1) {
    QElapsedTimer waited;
    waited.start();
    while (Log.count(text) < count && waited.elapsed() < ms) {
      Sim.waitForReadyRead(20);
      Log += QString::fromUtf8(Sim.readAllStandardError());
    }
    return Log.count(text) >= count;
  }

  QTemporaryDir Dir;
  QString Port;
  QProcess Sim;
  QString Log;
  bool Ready = false;
};
