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
  FPaceInTimer.setSingleShot(true);
  FPaceInTimer.setTimerType(Qt::PreciseTimer);
  connect(&FPaceInTimer, &QTimer::timeout, this, &TSimLink::PumpIn);
}

TSimLink::~TSimLink() { Close(); }

void TSimLink::SetBaud(int baud, double timeScale) {
  FBytesPerMs = baud > 0 && timeScale > 0 ? baud / 10.0 / 1000.0 / timeScale : 0;
}

double TSimLink::NowMs() const { return static_cast<double>(FClock.nsecsElapsed()) / 1e6; }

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
  // Only a link is ever replaced; anything else at the path stays. The
  // program holds the link's lock, so no simulator beside this one uses it.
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
  FInFreeAtMs = 0;
  FInIdle = true;
  return true;
}

void TSimLink::RemoveLink() {
  const QFileInfo link(FLinkPath);
  if (link.isSymLink() && link.symLinkTarget() == FTerminal) QFile::remove(FLinkPath);
}

void TSimLink::Close() {
  FPaceTimer.stop();
  FPaceInTimer.stop();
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
  if (FBytesPerMs <= 0) {
    char buffer[4096];
    const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
    if (n > 0) emit Received(QByteArray(buffer, static_cast<qsizetype>(n)));
    return;
  }
  // Paced: the bytes stay in the terminal until the line would have brought
  // them in, so the peer's writes take their real time.
  FReadNotifier->setEnabled(false);
  if (FInIdle) {
    FInIdle = false;
    FInFreeAtMs = std::max(FInFreeAtMs, NowMs());
  }
  PumpIn();
}

void TSimLink::PumpIn() {
  if (FMaster < 0) return;
  int waiting = 0;
  ::ioctl(FMaster, FIONREAD, &waiting);
  if (waiting <= 0) {
    // All taken in: the next byte of the peer wakes the reader again.
    FInIdle = true;
    FReadNotifier->setEnabled(true);
    return;
  }
  const qsizetype arrived = static_cast<qsizetype>((NowMs() - FInFreeAtMs) * FBytesPerMs + 1e-6);
  const qsizetype take = std::min<qsizetype>({arrived, waiting, 4096});
  if (take > 0) {
    QByteArray bytes(take, Qt::Uninitialized);
    const ssize_t n = ::read(FMaster, bytes.data(), static_cast<size_t>(take));
    if (n > 0) {
      bytes.truncate(n);
      FInFreeAtMs += static_cast<double>(n) / FBytesPerMs;
      emit Received(bytes);
      // The receiver may have closed the link (a restart, an unplug).
      if (FMaster < 0) return;
    }
  }
  const double dueMs = FInFreeAtMs + std::min(std::max(waiting - take, qsizetype(1)), qsizetype(cPaceChunk)) / FBytesPerMs;
  FPaceInTimer.start(std::max(0, static_cast<int>(std::ceil(dueMs - NowMs()))));
}

void TSimLink::Write(const QByteArray& bytes) {
  if (FMaster < 0 || bytes.isEmpty()) return;
  const bool wasIdle = FQueue.isEmpty();
  FQueue.append(bytes);
  if (!wasIdle) return;
  // A line that has been idle starts sending now, not in the past.
  FLineFreeAtMs = std::max(FLineFreeAtMs, NowMs());
  Pump();
}

void TSimLink::Pump() {
  if (FMaster < 0) return;
  FWriteNotifier->setEnabled(false);
  qsizetype allowed = FQueue.size();
  if (FBytesPerMs > 0) {
    // Bytes whose last bit has left a real line by now.
    allowed = std::min<qsizetype>(FQueue.size(), static_cast<qsizetype>((NowMs() - FLineFreeAtMs) * FBytesPerMs + 1e-6));
  }
  if (allowed > 0) {
    const ssize_t n = ::write(FMaster, FQueue.constData(), static_cast<size_t>(allowed));
    if (n > 0) {
      FQueue.remove(0, n);
      if (FBytesPerMs > 0) FLineFreeAtMs += static_cast<double>(n) / FBytesPerMs;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      FQueue.clear();
    }
    if (!FQueue.isEmpty() && n < allowed) {
      // The terminal is full: go on when the reader has made room.
      FWriteNotifier->setEnabled(true);
      return;
    }
  }
  if (!FQueue.isEmpty() && FBytesPerMs > 0) {
    const double dueMs = FLineFreeAtMs + std::min<qsizetype>(FQueue.size(), cPaceChunk) / FBytesPerMs;
    FPaceTimer.start(std::max(0, static_cast<int>(std::ceil(dueMs - NowMs()))));
  }
}

qsizetype TSimLink::Unread() const {
  int pending = 0;
  if (FSlave >= 0) ::ioctl(FSlave, FIONREAD, &pending);
  return FQueue.size() + pending;
}
