#pragma once
// Which account each device of a fleet write gets. The account is set in the
// device's copy of the configuration in memory; the configuration file itself
// never changes.
#include <QString>
#include <deque>
#include <map>
#include <optional>

#include "cli/CliFleetPorts.h"

class TSettingsList;

// Checks Account against the limits of the ACCOUNT setting of Settings; the
// product's message in Error when it does not fit.
bool FleetAccountFits(const TSettingsList& settings, int account, QString& error);
// Sets ACCOUNT in Settings; false with the message when it does not fit.
bool FleetSetAccount(TSettingsList& settings, int account, QString& error);

class TFleetAccounts {
public:
  // No account is set: every device gets the one in the file.
  TFleetAccounts() = default;
  // First, First + 1 ... in the order the devices are served.
  static TFleetAccounts Numbered(int first);
  // A list: lines "PORT;ACCOUNT" (PORT the port, its by-path name or the last
  // part of either; ";", "," or a tab between them) give each port its
  // account, lines "ACCOUNT" give them in the order the devices are served.
  // Blank lines, lines starting with "#" and a first line without a number
  // (a header) are skipped. Every account is checked against Settings. False
  // with every error, one a line, in Error.
  bool Load(const QString& file, const TSettingsList& settings, QString& error);

  bool Assigns() const { return FMode != TMode::None; }
  // The account of the device at Port; no value and the reason when there is none.
  std::optional<int> Take(const TFleetPort& port, QString& reason);
  // An account taken for a device that was not changed goes to the next one.
  void GiveBack(int account);

private:
  enum class TMode { None, Numbered, Ordered, ByPort } FMode = TMode::None;
  int FNext = 0;
  QString FFile;
  std::deque<int> FOrdered;  // Numbered: accounts given back; Ordered: the list
  std::map<QString, int> FByPort;
};
