/*
 * Draws transfer progress on standard error, either as one live line rewritten in place with a
 * carriage return and an erase-to-end escape, or as plain lines printed only when the count
 * reaches a new tenth of the total. Begin resets all state and starts the timer. Update clamps and
 * stores the count. End draws the final state, and Close ends an open live line with a newline.
 * TCliTransferProgress drives one TCliProgress from the controller's status signal: it begins a
 * new line whenever the data code changes and records each transfer that ends without error.
 */
#include "cli/CliProgress.h"

#include <QLocale>
#include <algorithm>
#include <cstdio>

#include "device/VexaController.h"
#include "device/XModem.h"

namespace {

// A live line is redrawn at most this often; the last state is always drawn.
constexpr qint64 redrawMs = 100;

// One decimal with a comma and no grouping: 1234.56 becomes "1234,6".
QString Decimal(double value) {
  QLocale russian(QLocale::Russian);
  russian.setNumberOptions(QLocale::OmitGroupSeparator);
  return russian.toString(value, 'f', 1);
}

// Minutes and zero-padded seconds, cut to whole seconds: 125999 ms gives 125 s, printed as "2:05".
QString Elapsed(qint64 ms) {
  const qint64 s = ms / 1000;
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

// Standard output is flushed first, so results already buffered there appear before the progress
// text when both streams share one screen.
void Put(const QString& text) {
  std::fflush(stdout);
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

QString CliSeconds(qint64 ms) { return Decimal(ms / 1000.0) + QStringLiteral(" с"); }

TCliProgress::TCliProgress(bool terminal) : FTerminal(terminal) {}

TCliProgress::~TCliProgress() { Close(); }

void TCliProgress::Begin(const QString& label, qint64 total, bool bytes) {
  End();
  FActive = true;
  FLabel = label;
  FTotal = total;
  FBytes = bytes;
  FDone = 0;
  FPrintedTenth = 0;
  FPrintedDone = -1;
  FLastDrawMs = -1;
  FElapsed.start();
  if (FTerminal) Draw(true);
}

void TCliProgress::Update(qint64 done) {
  if (!FActive) return;
  // With a known total the count is held within 0..Total, so a count past it never shows more than
  // 100%; with Total -1 only negative counts are raised to 0.
  FDone = FTotal >= 0 ? std::clamp<qint64>(done, 0, FTotal) : std::max<qint64>(done, 0);
  if (FTerminal) {
    Draw(false);
    return;
  }
  // An unknown or zero total skips the tenths and never divides by zero; End then prints the
  // single final line.
  if (FTotal <= 0) return;
  // With Total 1000, counts 99 and 150 give tenths 0 and 1, so only 150 prints a line.
  const int tenth = static_cast<int>(FDone * 10 / FTotal);
  if (tenth <= FPrintedTenth) return;
  FPrintedTenth = tenth;
  // Remembered so that End does not print the same final state twice.
  FPrintedDone = FDone;
  Put(Line(true) + '\n');
}

void TCliProgress::End() {
  if (!FActive) return;
  // The live line is forced even inside the redraw interval, so the last state always shows. Plain
  // mode prints only when the count changed since the last printed line.
  if (FTerminal)
    Draw(true);
  else if (FPrintedDone != FDone)
    Put(Line(true) + '\n');
  FActive = false;
  Close();
}

void TCliProgress::Close() {
  // Only a live line is left open; the newline ends it so that later text does not overwrite it.
  if (FOpenLine) Put(QStringLiteral("\n"));
  FOpenLine = false;
}

QString TCliProgress::Line(bool plain) const {
  const qint64 ms = FElapsed.elapsed();
  QStringList parts;
  if (FBytes) {
    const QString bytes = FTotal >= 0 ? QStringLiteral("%1 из %2 байт").arg(FDone).arg(FTotal)
                                      : QStringLiteral("%1 байт").arg(FDone);
    // KiB per second over all bytes since Begin: 51200 bytes after 2000 ms give "25,0". With no
    // elapsed time yet a dash is shown instead.
    const QString rate = ms > 0 ? Decimal(FDone * 1000.0 / 1024.0 / ms) + QStringLiteral(" КБ/с") : QStringLiteral("— КБ/с");
    // Percent appears only with a positive total, and it is cut down: 333 of 1000 gives 33%.
    if (FTotal > 0) parts << QStringLiteral("%1%").arg(FDone * 100 / FTotal);
    parts << bytes << rate;
  } else if (FTotal > 0) {
    parts << QStringLiteral("%1%").arg(FDone * 100 / FTotal);
  }
  parts << Elapsed(ms);
  // Plain lines join fields with commas for logs; the live line uses double spaces.
  return plain ? QStringLiteral("%1: %2").arg(FLabel, parts.join(QStringLiteral(", ")))
               : QStringLiteral("%1  %2").arg(FLabel, parts.join(QStringLiteral("  ")));
}

void TCliProgress::Draw(bool force) {
  const qint64 now = FElapsed.elapsed();
  // An unforced draw within redrawMs of the previous one is dropped. The first draw after Begin
  // always passes because FLastDrawMs is -1.
  if (!force && FLastDrawMs >= 0 && now - FLastDrawMs < redrawMs) return;
  FLastDrawMs = now;
  // Back to the start of the line, the new state, the rest of the old one wiped.
  Put(QStringLiteral("\r") + Line(false) + QStringLiteral("\x1b[K"));
  FOpenLine = true;
}

// ---------------------------------------------------------------------------

TCliTransferProgress::TCliTransferProgress(TVexaController* controller, TCliProgress& progress,
                                           std::function<TCliTransferKind(uint8_t command)> kind)
    : FController(controller), FProgress(progress), FKind(std::move(kind)) {
  connect(controller, &TVexaController::OnXmodemStatus, this, [this] { OnStatus(); });
}

// A download keeps its start code while the data moves; both name the transfer.
static uint8_t DataCode(uint8_t command) {
  switch (command) {
    case dcDownloadSettings: return dcDownloadSettingsData;
    case dcDownloadCid2Epaf: return dcDownloadCid2EpafData;
    default: return command;
  }
}

void TCliTransferProgress::OnStatus() {
  TXModemEngine* engine = FController->Protocol();
  if (!engine) return;
  // The engine is made anew after the device was unplugged.
  if (engine != FEngine) {
    if (FEngine) FEngine->disconnect(this);
    FEngine = engine;
    connect(engine, &TXModemEngine::Finished, this, [this] { OnFinished(true); });
    connect(engine, &TXModemEngine::Error, this, [this] { OnFinished(false); });
  }
  // A new line begins when none is active or the data code differs from the one shown, so the
  // start and data phases of a download share one line.
  const uint8_t command = DataCode(FController->Command());
  if (!FProgress.Active() || command != FCommand) {
    FCommand = command;
    FCurrent = FKind(command);
    // A size reported by the engine replaces the size that Kind expected.
    if (engine->TotalBytes() >= 0) FCurrent.Total = engine->TotalBytes();
    FProgress.Begin(FCurrent.Label, FCurrent.Total);
  }
  FProgress.Update(engine->BytesTransferred());
}

void TCliTransferProgress::OnFinished(bool ok) {
  if (!FProgress.Active() || !FEngine) return;
  // Bytes are capped at the expected total so that the summary never exceeds it.
  const qint64 bytes = FCurrent.Total >= 0 ? std::min(FEngine->BytesTransferred(), FCurrent.Total)
                                           : FEngine->BytesTransferred();
  FProgress.Update(bytes);
  FProgress.End();
  if (ok) FDone.push_back({FCommand, FCurrent.Label, bytes});
  FCommand = 0;
}
