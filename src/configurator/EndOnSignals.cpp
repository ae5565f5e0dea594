#include "configurator/EndOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

#include "configurator/KorvanGsm3ConfigMain.h"

namespace {

// In the order of TEndOnSignals::FFormer.
const int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read end and write end of the pipe that carries signals to the event loop.
int signalPipe[2] = {-1, -1};

extern "C" void OnEndingSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request to end; nothing else may be done here.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TEndOnSignals::TEndOnSignals(TKorvanGsm3ConfigMainForm* form) : FForm(form) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  FNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] { OnSignal(); });
  struct sigaction action = {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(FFormer); ++i) ::sigaction(EndingSignals[i], &action, &FFormer[i]);
}

TEndOnSignals::~TEndOnSignals() {
  if (!FNotifier) return;
  for (size_t i = 0; i < std::size(FFormer); ++i) ::sigaction(EndingSignals[i], &FFormer[i], nullptr);
  FNotifier.reset();
  for (int& end : signalPipe) {
    ::close(end);
    end = -1;
  }
}

void TEndOnSignals::OnSignal() {
  // The pipe is read empty, or the notifier would fire on every pass of the
  // loop; once the program ends, further signals change nothing.
  char bytes[64];
  while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  FNotifier->setEnabled(false);
  FForm->CloseAtOnce();
  // Every loop ends, also one that shows a message box; quit() would ask the
  // windows again and give up at the first that refuses.
  QCoreApplication::exit(0);
}
