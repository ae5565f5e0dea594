#pragma once
// SIGTERM, SIGINT and SIGHUP (a script ending its run, Ctrl-C in the terminal
// that started the program, the end of a remote session) end the configurator
// through its event loop as closing its window does, also while a device job
// runs: a transfer under way is cancelled on the line, so the device listens
// to commands again, and the window is torn down with the private temporary
// folder of an installed copy.
#include <csignal>
#include <memory>

class QSocketNotifier;
class TKorvanGsm3ConfigMainForm;

class TEndOnSignals {
public:
  // Catches the three signals for Form (not owned) until destroyed, when their
  // former handling comes back. One object at a time.
  explicit TEndOnSignals(TKorvanGsm3ConfigMainForm* form);
  ~TEndOnSignals();
  TEndOnSignals(const TEndOnSignals&) = delete;
  TEndOnSignals& operator=(const TEndOnSignals&) = delete;

private:
  void OnSignal();

  TKorvanGsm3ConfigMainForm* FForm;
  std::unique_ptr<QSocketNotifier> FNotifier;
  // Handling of SIGTERM, SIGINT and SIGHUP before.
  struct sigaction FFormer[3] = {};
};
