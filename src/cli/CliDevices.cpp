// korvan-cli devices: every attached transmitter with its port, the stable
// name of its USB socket, both firmware versions, its account and whether the
// configurator may configure it. All devices are asked at once, each through
// its own controller, and none is restarted or changed.
#include <QEventLoop>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <memory>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/CliDeviceProbe.h"
#include "cli/CliFleetPorts.h"
#include "cli/CliFleetTexts.h"
#include "cli/CliJson.h"

namespace {

// An empty text becomes JSON null, so a missing version or error shows as null rather than "".
QJsonValue TextOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

// A failed probe gives "program" null, because InBootLoader was not established. "usable" needs
// both no error and Usable(), so a failed device is never usable even if its version was read
// before the failure. An Account below 0 becomes null.
QJsonObject DeviceJson(const TFleetPort& port, const TDeviceInfo& info) {
  QJsonObject o;
  o["port"] = port.Port;
  o["byPath"] = port.ByPath;
  o["program"] = info.Error.isEmpty() ? QJsonValue(info.InBootLoader ? "boot" : "main") : QJsonValue();
  o["mainVersion"] = TextOrNull(info.MainVersion);
  o["bootVersion"] = TextOrNull(info.BootVersion);
  o["account"] = info.Account < 0 ? QJsonValue() : QJsonValue(info.Account);
  o["usable"] = info.Error.isEmpty() && info.Usable();
  o["error"] = TextOrNull(info.Error);
  return o;
}

// When the probe failed, all probed columns show as unknown and the last column carries the error
// instead of usability. The row therefore has seven tab-separated columns either way, matching
// DevicesHeader.
QString DeviceLine(const TFleetPort& port, const TDeviceInfo& info) {
  auto shown = [](const QString& text) { return text.isEmpty() ? FleetText::Unknown : text; };
  if (!info.Error.isEmpty())
    return QStringList{port.Port, port.ByPath, FleetText::Unknown, FleetText::Unknown, FleetText::Unknown,
                       FleetText::Unknown, info.Error}
        .join('\t');
  return QStringList{port.Port,
                     port.ByPath,
                     shown(info.MainVersion),
                     shown(info.BootVersion),
                     info.Account < 0 ? FleetText::Unknown : QString::number(info.Account),
                     info.InBootLoader ? FleetText::InBoot : FleetText::InMain,
                     info.Usable() ? FleetText::Usable : FleetText::NotUsable}
      .join('\t');
}

int RunDevices(const QStringList& arguments) {
  TCliArguments cl("devices", "[--json] [--port PATH ...] [--ports ШАБЛОН]",
                   {QStringLiteral("Перечисляет подключённые Korvan GSM III: порт, имя по расположению (гнездо USB, "
                                   "/dev/serial/by-path), версии основной программы и загрузчика, номер объекта, "
                                   "какая программа работает и возможно ли конфигурирование."),
                    QStringLiteral("Без --port и --ports устройства ищутся по USB; --port можно указать несколько "
                                   "раз. Устройства опрашиваются одновременно и ничем не изменяются."),
                    QStringLiteral("Код выхода 1, когда устройств нет или какое-то из них не ответило.")});
  const QCommandLineOption jsonOption(
      "json", QStringLiteral("массив JSON: port, byPath, program, mainVersion, bootVersion, account, usable, error"));
  cl.AddOption(jsonOption);
  cl.AddOption(FleetPortsOption());
  cl.SetDefaultWait(10);
  if (auto rc = cl.Parse(arguments, 0, 0)) return *rc;
  const QStringList named = FleetNamedPorts(cl);
  TFleetPortSource source(named, cl.Value(FleetPortsOption()));
  // Only ports present now are probed. A port named with --port but not present is reported below
  // and makes the exit code 1, while the other ports are still asked.
  const std::vector<TFleetPort> ports = source.Present();
  bool complete = true;
  for (const QString& port : named) {
    if (std::none_of(ports.begin(), ports.end(), [&](const TFleetPort& p) { return p.Port == port; })) {
      CliError(FleetText::PortMissing.arg(port));
      complete = false;
    }
  }
  // Without a single device the command fails before any controller is created.
  if (ports.empty()) {
    CliError(FleetText::NoDevices);
    return cliFailed;
  }

  // Probes are pushed in the order of ports, so probes[i] belongs to ports[i] when the results are
  // printed.
  std::vector<std::unique_ptr<TDeviceProbe>> probes;
  QEventLoop loop;
  // Finish acts only once per probe, so each probe emits Ended once. The count reaches
  // probes.size() exactly when all probes are done.
  size_t ended = 0;
  for (const TFleetPort& port : ports) {
    // Each probe gets its own controller on its own port, with the global wait and no protocol
    // log.
    probes.push_back(std::make_unique<TDeviceProbe>(port.OpenPath(), cl.Global().WaitSeconds, QString()));
    QObject::connect(probes.back().get(), &TDeviceProbe::Ended, &loop, [&] {
      if (++ended == probes.size()) loop.quit();
    });
  }
  // The overall timeout aborts every probe with the stop's reason. A probe that has already
  // finished ignores the abort, because Finish returns at once.
  TCliStop stop(cl.Global().TimeoutSeconds);
  QObject::connect(&stop, &TCliStop::Stop, &loop, [&] {
    for (auto& probe : probes) probe->Abort(stop.Reason());
  });
  // All probes start before the loop runs, so the devices are asked at the same time. A probe
  // whose port fails to open finishes inside Start, but its Ended comes through a zero-delay
  // timer, so quit is never called before exec.
  for (auto& probe : probes) probe->Start();
  loop.exec();

  const bool json = cl.IsSet(jsonOption);
  if (json) CliOut(QStringLiteral("["));
  else CliOut(FleetText::DevicesHeader);
  // Any probe error clears complete. JSON puts a comma after every element but the last, so the
  // lines printed one by one still form a valid array.
  for (size_t i = 0; i < ports.size(); ++i) {
    const TDeviceInfo& info = probes[i]->Info();
    complete = complete && info.Error.isEmpty();
    if (json)
      CliOut(CliJsonCompact(DeviceJson(ports[i], info)) + (i + 1 < ports.size() ? "," : ""));
    else
      CliOut(DeviceLine(ports[i], info));
  }
  if (json) CliOut(QStringLiteral("]"));
  return complete ? cliOk : cliFailed;
}

// The registrar object is built at program start and carries the command's name, its summary and
// RunDevices.
TCliCommandRegistrar regDevices{TCliCommand{
    "devices", QStringLiteral("подключённые устройства: порты, версии, номера объектов, пригодность"), RunDevices}};

}  // namespace
