#include "cli/CliDeviceProbe.h"

#include "cli/CliCommand.h"
#include "cli/CliFleetTexts.h"
#include "device/VexaController.h"
#include "workflows/ConfiguratorSession.h"

bool TDeviceInfo::Usable() const {
  return !MainVersion.isEmpty() && ConfiguratorAcceptsVersion(ToCp1251(MainVersion));
}

TDeviceProbe::TDeviceProbe(const QString& port, int waitSeconds, const QString& logFile, QObject* parent)
    : QObject(parent), FWaitSeconds(waitSeconds) {
  FController = std::make_unique<TVexaController>(vexaDeviceMatch, vexaInstanceId);
  FController->SetFixedPort(port);
  if (!logFile.isEmpty()) {
    FController->SetControllerLogFileName(logFile);
    FController->SetIsControllerLog(true);
  }
  TVexaController* c = FController.get();
  connect(c, &TVexaController::OnDeviceStateChange, this, &TDeviceProbe::OnDeviceStateChange);
  connect(c, &TVexaController::OnPortStringPacket, this, &TDeviceProbe::OnPortStringPacket);
  connect(c, &TVexaController::OnPortPacketTimeout, this, [this] {
    Finish(FleetText::NoAnswerTo.arg(FStage == TStage::Identify   ? QStringLiteral("VERSION?")
                                     : FStage == TStage::Firmware ? QStringLiteral("FIRMWARE?")
                                                                  : QStringLiteral("ACCOUNT?")));
  });
  FWait.setSingleShot(true);
  FWait.setInterval(waitSeconds * 1000);
  connect(&FWait, &QTimer::timeout, this, [this] {
    const QString openError = FController->PortOpenError();
    Finish(openError.isEmpty() ? FleetText::NoAnswerIn.arg(FWaitSeconds) : FleetText::PortOpenFailed.arg(openError));
  });
}

TDeviceProbe::~TDeviceProbe() = default;

void TDeviceProbe::Start() {
  FController->SetControllerMode(cmUnknown);
  FController->SetActive(true);
  // A port that is there but will not open (another program holds it) is
  // reported at once rather than tried again until the wait is over.
  if (!FController->PortOpenError().isEmpty())
    return Finish(FleetText::PortOpenFailed.arg(FController->PortOpenError()));
  FWait.start();
}

void TDeviceProbe::Abort(const QString& reason) { Finish(reason); }

void TDeviceProbe::OnDeviceStateChange() {
  const uint32_t state = FController->DeviceState();
  if (FStage == TStage::Identify && (state & (dsMain | dsBootLoader))) {
    FInfo.InBootLoader = (state & dsBootLoader) != 0;
    FStage = TStage::Firmware;
    if (!FController->GetFirmware()) Finish(FleetText::Busy);
  } else if (FStage != TStage::Identify && (state & (dsSearching | dsInactive))) {
    Finish(FleetText::Lost);
  }
}

void TDeviceProbe::OnPortStringPacket() {
  const uint8_t last = FController->LastCommand();
  if (FStage == TStage::Firmware && last == dcFirmware) {
    // A program too old to know "FIRMWARE?" still told its own version in
    // answer to "VERSION?".
    FInfo.MainVersion = FromCp1251(FController->MainVersion());
    FInfo.BootVersion = FromCp1251(FController->BootVersion());
    if (FInfo.InBootLoader) return Finish();
    // The main program is running: asking for the account needs no restart.
    FStage = TStage::Account;
    FController->SetControllerMode(cmCommand);
    if (!FController->GetAccount()) Finish(FleetText::Busy);
  } else if (FStage == TStage::Account && last == dcAccount) {
    FInfo.Account = FController->AnswerOk() ? FController->Account() : -1;
    Finish();
  }
}

void TDeviceProbe::Finish(const QString& error) {
  if (FFinished) return;
  FFinished = true;
  FWait.stop();
  FInfo.Error = error;
  // The controller may be reporting right now: it lets go of the port once
  // its handler has returned.
  QTimer::singleShot(0, this, [this] {
    FController->SetActive(false);
    emit Ended();
  });
}
