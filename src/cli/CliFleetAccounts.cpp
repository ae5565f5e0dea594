/*
 * Validates account numbers against the configuration's ACCOUNT setting and hands one out per
 * device. Numbered counts up from a first value, Ordered pops from a loaded list, and ByPort looks
 * the device's port names up in a loaded map. Load fills either the list or the map and picks the
 * mode. An account taken for a device that was left unchanged is pushed back with GiveBack, so the
 * next Take in Numbered or Ordered mode returns it first.
 */
#include "cli/CliFleetAccounts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>

#include "cli/CliFleetTexts.h"
#include "config/Settings.h"
#include "config/SettingsKey.h"

namespace {

const char* const accountKey = "ACCOUNT";

TSetting* AccountNode(const TSettingsList& settings) { return FindSettingByKey(settings, accountKey); }

// Fails when the settings have no ACCOUNT node; then Error gets the message, which
// CheckSettingValue did not fill. On success, Value holds the checked value, ready for
// StoreSettingValue.
bool CheckAccount(const TSettingsList& settings, int account, TSettingValue& value, QString& error) {
  TSetting* node = AccountNode(settings);
  std::string message;
  if (node && CheckSettingValue(*node, std::to_string(account), accountKey, value, message)) return true;
  error = QString::fromStdString(message);
  return false;
}

}  // namespace

bool FleetAccountFits(const TSettingsList& settings, int account, QString& error) {
  TSettingValue value;
  return CheckAccount(settings, account, value, error);
}

bool FleetSetAccount(TSettingsList& settings, int account, QString& error) {
  TSettingValue value;
  if (!CheckAccount(settings, account, value, error)) return false;
  // The node exists here, since CheckAccount succeeds only when it finds it.
  StoreSettingValue(*AccountNode(settings), value);
  return true;
}

TFleetAccounts TFleetAccounts::Numbered(int first) {
  TFleetAccounts accounts;
  accounts.FMode = TMode::Numbered;
  accounts.FNext = first;
  return accounts;
}

bool TFleetAccounts::Load(const QString& file, const TSettingsList& settings, QString& error) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    error = FleetText::AccountsUnreadable.arg(file, f.errorString());
    return false;
  }
  FFile = file;
  static const QRegularExpression separator(QStringLiteral("[;,\\t]"));
  QStringList errors;
  std::set<int> seen;
  bool keyed = false, plain = false, first = true;
  int number = 0;
  // Number counts every physical line, blank and comment lines included, so errors name the file's
  // own line numbers; trimmed() also removes the '\r' of CRLF files.
  for (const QByteArray& raw : f.readAll().split('\n')) {
    ++number;
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split(separator);
    bool isNumber = false;
    // The last field is the account in both forms: "port1;123" and "123" both give 123.
    const int account = fields.last().trimmed().toInt(&isNumber);
    // Only the first counted line may be a header; a later line without a number is an error.
    const bool header = first && !isNumber;
    first = false;
    if (header) continue;
    auto fail = [&](const QString& why) { errors << FleetText::AccountsBadLine.arg(file).arg(number).arg(why); };
    QString why;
    if (fields.size() > 2 || !isNumber) {
      fail(QStringLiteral("ожидается \"ПОРТ;НОМЕР\" или \"НОМЕР\": %1").arg(line));
      continue;
    }
    if (!FleetAccountFits(settings, account, why)) {
      fail(why);
      continue;
    }
    // A duplicate account is reported, but the line is still stored, so every error of the file is
    // collected.
    if (!seen.insert(account).second) fail(FleetText::AccountsDuplicateAccount.arg(account));
    if (fields.size() == 2) {
      keyed = true;
      const QString key = fields.first().trimmed();
      if (!FByPort.emplace(key, account).second) fail(FleetText::AccountsDuplicateKey.arg(key));
    } else {
      plain = true;
      FOrdered.push_back(account);
    }
  }
  if (keyed && plain) errors << QStringLiteral("%1: %2").arg(file, FleetText::AccountsMixed);
  if (!keyed && !plain) errors << FleetText::AccountsEmpty.arg(file);
  // The mode is set even when errors are returned: ByPort when any keyed line was seen, otherwise
  // Ordered.
  FMode = keyed ? TMode::ByPort : TMode::Ordered;
  error = errors.join('\n');
  return errors.isEmpty();
}

std::optional<int> TFleetAccounts::Take(const TFleetPort& port, QString& reason) {
  switch (FMode) {
    case TMode::None:
      return std::nullopt;
    case TMode::Numbered: {
      // Accounts given back come first; otherwise FNext counts up with no further limit check.
      if (FOrdered.empty()) return FNext++;
      const int account = FOrdered.front();
      FOrdered.pop_front();
      return account;
    }
    case TMode::Ordered: {
      if (FOrdered.empty()) {
        reason = FleetText::AccountsUsedUp.arg(FFile);
        return std::nullopt;
      }
      const int account = FOrdered.front();
      FOrdered.pop_front();
      return account;
    }
    case TMode::ByPort:
      // Tried in order: the port, its by-path name, then the last path component of each. Entries
      // are not removed, so a port served again gets the same account.
      for (const QString& key : {port.Port, port.ByPath, QFileInfo(port.Port).fileName(), QFileInfo(port.ByPath).fileName()})
        if (auto it = FByPort.find(key); it != FByPort.end()) return it->second;
      reason = FleetText::NoAccountFor.arg(FFile, port.Label());
      return std::nullopt;
  }
  return std::nullopt;
}

// ByPort needs nothing back, since Take keeps the map entries; None has no accounts.
void TFleetAccounts::GiveBack(int account) {
  if (FMode == TMode::Numbered || FMode == TMode::Ordered) FOrdered.push_front(account);
}
