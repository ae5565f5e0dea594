#include "SimLink.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Bytes handed to the terminal at once when paced: small enough that the
// receiver sees a steady stream, large enough to keep timer wake-ups few.
constexpr int cPaceChunk = 32;
}  // namespace

TSimLink::TSimLink(const QString& linkPath, QObject* parent) : QObject(parent), FLinkPath(linkPath) {
  FClock.start();
  FPaceTimer.setSingleShot(true);
  FPaceTimer.setTimerType(Qt::PreciseTimer);
  connect(&FPaceTimer, &QTimer::timeout, this, &TSimLink::Pump);
}

TSimLink::~TSimLink() { Close(); }

void TSimLink::SetBaud(int baud) { FBaud = baud > 0 ? baud : 0; }

bool TSimLink::Open(QString* error) {
  Close();
  auto fail = [&](const QString& what) {
    if (error) *error = what + ": " + QString::fromLocal8Bit(std::strerror(errno));
    Close();
    return false;
  };
  FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (FMaster < 0) return fail("posix_openpt");
  if (::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) return fail("unlockpt");
  FTerminal = QString::fromLocal8Bit(::ptsname(FMaster));
  FSlave = ::open(FTerminal.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (FSlave < 0) return fail(FTerminal);
  // The device speaks bytes, not terminal lines: no echo, no translation.
  termios tio{};
  if (::tcgetattr(FSlave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(FSlave, TCSANOW, &tio);
  }
  // Only a link of ours is ever replaced; anything else at the path stays.
  const QFileInfo existing(FLinkPath);
  if (existing.isSymLink()) {
    QFile::remove(FLinkPath);
  } else if (existing.exists()) {
    errno = EEXIST;
    return fail(FLinkPath);
  }
  if (::symlink(FTerminal.toLocal8Bit().constData(), FLinkPath.toLocal8Bit().constData()) != 0)
    return fail(FLinkPath);
  FReadNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
  connect(FReadNotifier, &QSocketNotifier::activated, this, &TSimLink::OnReadable);
  FWriteNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Write, this);
  FWriteNotifier->setEnabled(false);
  connect(FWriteNotifier, &QSocketNotifier::activated, this, &TSimLink::Pump);
  FLineFreeAtMs = 0;
  return true;
}

void TSimLink::RemoveLink() {
  const QFileInfo link(FLinkPath);
  if (link.isSymLink() && link.symLinkTarget() == FTerminal) QFile::remove(FLinkPath);
}

void TSimLink::Close() {
  FPaceTimer.stop();
  FQueue.clear();
  delete FReadNotifier;
  FReadNotifier = nullptr;
  delete FWriteNotifier;
  FWriteNotifier = nullptr;
  if (FMaster >= 0) RemoveLink();
  if (FSlave >= 0) ::close(FSlave);
  if (FMaster >= 0) ::close(FMaster);
  FSlave = FMaster = -1;
}

void TSimLink::OnReadable() {
  char buffer[4096];
  const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
  if (n > 0) emit Received(QByteArray(buffer, static_cast<qsizetype>(n)));
}

void TSimLink::Write(const QByteArray& bytes) {
  if (FMaster < 0 || bytes.isEmpty()) return;
  const bool wasIdle = FQueue.isEmpty();
  FQueue.append(bytes);
  if (!wasIdle) return;
  // A line that has been idle starts sending now, not in the past.
  FLineFreeAtMs = std::max(FLineFreeAtMs, static_cast<double>(FClock.nsecsElapsed()) / 1e6);
  Pump();
}

void TSimLink::Pump() {
  if (FMaster < 0) return;
  FWriteNotifier->setEnabled(false);
  qsizetype allowed = FQueue.size();
  if (FBaud > 0) {
    // Bytes whose last bit has left a real line by now.
    const double bytesPerMs = FBaud / 10.0 / 1000.0;
    const double nowMs = static_cast<double>(FClock.nsecsElapsed()) / 1e6;
    allowed = std::min<qsizetype>(FQueue.size(), static_cast<qsizetype>((nowMs - FLineFreeAtMs) * bytesPerMs + 1e-6));
  }
  if (allowed > 0) {
    const ssize_t n = ::write(FMaster, FQueue.constData(), static_cast<size_t>(allowed));
    if (n > 0) {
      FQueue.remove(0, n);
      if (FBaud > 0) FLineFreeAtMs += static_cast<double>(n) / (FBaud / 10.0 / 1000.0);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      FQueue.clear();
    }
    if (!FQueue.isEmpty() && n < allowed) {
      // The terminal is full: go on when the reader has made room.
      FWriteNotifier->setEnabled(true);
      return;
    }
  }
  if (!FQueue.isEmpty() && FBaud > 0) {
    const double bytesPerMs = FBaud / 10.0 / 1000.0;
    const double nowMs = static_cast<double>(FClock.nsecsElapsed()) / 1e6;
    const double dueMs = FLineFreeAtMs + std::min<qsizetype>(FQueue.size(), cPaceChunk) / bytesPerMs;
    FPaceTimer.start(std::max(0, static_cast<int>(std::ceil(dueMs - nowMs))));
  }
}

qsizetype TSimLink::Unread() const {
  int pending = 0;
  if (FSlave >= 0) ::ioctl(FSlave, FIONREAD, &pending);
  return FQueue.size() + pending;
}
