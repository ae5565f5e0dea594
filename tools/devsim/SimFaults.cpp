// The fault words of the simulated device: parsing, clearing, and their help.
#include "SimFaults.h"

namespace {

// Accepts only a whole, non-negative decimal integer. On failure ms is not touched, so a bad
// slow=abc keeps the previous SlowMs.
bool Milliseconds(const QString& value, int& ms) {
  bool ok = false;
  const int n = value.toInt(&ok);
  if (!ok || n < 0) return false;
  ms = n;
  return true;
}

}  // namespace

bool TSimFaults::Add(const QString& word) {
  // name is the text before the first '=' and value is everything after it, so silent=TIME=5 gives
  // name silent and value TIME=5. A word without '=' has an empty value.
  const QString name = word.section('=', 0, 0);
  const QString value = word.section('=', 1);
  bool ok = false;
  // Flag words must match the whole word, so refuse-upload=1 is refused. The assignment sets the
  // flag and makes ok true in one step.
  if (word == "refuse-upload") {
    ok = RefuseUpload = true;
  } else if (word == "no-ok-after-transfer") {
    ok = NoOkAfterTransfer = true;
  } else if (word == "stay-away") {
    ok = StayAway = true;
  } else if (name == "silent") {
    // Each silent word appends to the list, and duplicates are kept.
    ok = !value.isEmpty();
    if (ok) Silent << value;
  } else if (name == "corrupt-block") {
    // Blocks count from 1. Zero, negative and non-numeric values are refused, and CorruptBlock
    // keeps its previous value.
    const int n = value.toInt(&ok);
    ok = ok && n > 0;
    if (ok) CorruptBlock = n;
  } else if (name == "unplug-after") {
    // unplug-after=0 is accepted, as is any non-negative byte count.
    const qint64 n = value.toLongLong(&ok);
    ok = ok && n >= 0;
    if (ok) UnplugAfter = n;
  } else if (name == "slow") {
    ok = Milliseconds(value, SlowMs);
  } else if (name == "ack-delay") {
    ok = Milliseconds(value, AckDelayMs);
  } else if (name == "update-delay") {
    ok = Milliseconds(value, UpdateDelayMs);
  } else if (word == "upload-traces") {
    ok = UploadTraces = true;
  } else if (name == "c-interval") {
    int ms = 0;
    // Unlike the other waits, zero is refused here, and RequestMs stays as it was.
    ok = Milliseconds(value, ms) && ms > 0;
    if (ok) RequestMs = ms;
  } else if (name == "late-sender") {
    int ms = 0;
    // late-sender=0 is accepted and still fills the optional, which is not the same as having no
    // late sender.
    ok = Milliseconds(value, ms);
    if (ok) LateSenderMs = ms;
  } else if (name == "main-unknown" || name == "boot-unknown") {
    ok = !value.isEmpty();
    // The name picks the list, so main-unknown and boot-unknown share one parse.
    if (ok) (name == "main-unknown" ? MainUnknown : BootUnknown) << value;
  } else if (name == "hardware") {
    // Two numeric fields: the hardware part of a version.
    const QStringList fields = value.split('.');
    // hardware=1.5 passes. 1, 1.5.0 and 1.x fail because there must be exactly two fields and each
    // must parse as unsigned. An empty value splits into one empty field and also fails.
    ok = fields.size() == 2;
    for (const QString& field : fields) {
      bool number = false;
      field.toUInt(&number);
      ok = ok && number;
    }
    if (ok) Hardware = value;
  }
  // A word that matches nothing returns false and changes nothing.
  return ok;
}

bool TSimFaults::Clear(const QString& name) {
  // A default-constructed TSimFaults supplies the reset values, so the defaults live only in the
  // struct. For example, clear c-interval restores RequestMs to 500. clear silent empties every
  // silent entry at once.
  const TSimFaults none;
  if (name == "refuse-upload") RefuseUpload = none.RefuseUpload;
  else if (name == "silent") Silent.clear();
  else if (name == "main-unknown") MainUnknown.clear();
  else if (name == "boot-unknown") BootUnknown.clear();
  else if (name == "corrupt-block") CorruptBlock.reset();
  else if (name == "unplug-after") UnplugAfter.reset();
  else if (name == "no-ok-after-transfer") NoOkAfterTransfer = none.NoOkAfterTransfer;
  else if (name == "stay-away") StayAway = none.StayAway;
  else if (name == "hardware") Hardware.clear();
  else if (name == "slow") SlowMs = none.SlowMs;
  else if (name == "ack-delay") AckDelayMs = none.AckDelayMs;
  else if (name == "update-delay") UpdateDelayMs = none.UpdateDelayMs;
  else if (name == "upload-traces") UploadTraces = none.UploadTraces;
  else if (name == "c-interval") RequestMs = none.RequestMs;
  else if (name == "late-sender") LateSenderMs.reset();
  else return false;
  return true;
}

// Text only: the words it lists are parsed by Add and taken back by Clear, so a new fault word
// needs an entry in all three places.
QString SimFaultsHelp() {
  return QStringLiteral(
      "Faults (--fault WORD, or WORD on standard input; \"clear\" takes all back,\n"
      "\"clear NAME\" one of them). Waits are milliseconds on the time scale.\n"
      "  once:\n"
      "    corrupt-block=N        damages block N of the next transfer (either way)\n"
      "    unplug-after=BYTES     leaves the bus after BYTES of the next transfer\n"
      "  stay until cleared:\n"
      "    refuse-upload          answers ERROR to every upload command\n"
      "    silent=COMMAND         never answers COMMAND (repeatable)\n"
      "    main-unknown=COMMAND   the main program answers UNKNOWN_COMMAND to COMMAND\n"
      "    boot-unknown=COMMAND   the bootloader answers UNKNOWN_COMMAND to COMMAND\n"
      "    no-ok-after-transfer   no closing OK after a finished transfer\n"
      "    stay-away              a restart or an unplug leaves the bus until \"plug\"\n"
      "    hardware=X.Y           reports hardware X.Y in every version\n"
      "    slow=MS                every answer comes MS late\n"
      "    ack-delay=MS           each upload block is acknowledged MS late (slow flash)\n"
      "    update-delay=MS        UPDATE_MAIN is answered MS late (slow installation)\n"
      "    upload-traces          trace lines before the \"C\" requests and after an upload\n"
      "    c-interval=MS          an upload's \"C\" requests come every MS (default 500;\n"
      "                           real receivers use about 3000)\n"
      "    late-sender=MS         downloads: a CRC-only sender that starts MS late\n"
      "Other words on standard input: unplug, plug, quit.");
}
