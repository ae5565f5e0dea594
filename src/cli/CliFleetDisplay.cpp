/*
 * Keeps one live line per device key, in the order of first Show. On a terminal, Show and Drop go
 * through Changed, which limits redraws to one per msRedraw with the single-shot FRedraw timer.
 * Draw erases the FDrawn rows it last printed and prints the lines again, and Message erases,
 * prints its line and redraws at once. Without a terminal, Show prints plain lines itself, and
 * nothing is erased or redrawn.
 */
#include "cli/CliFleetDisplay.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Live lines are redrawn at most this often; devices report progress ten
// times a second each.
constexpr int msRedraw = 100;
constexpr int barWidth = 20;

void Write(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

}  // namespace

TFleetDisplay::TFleetDisplay(FILE* out, bool terminal, int width, QObject* parent)
    : QObject(parent), FOut(out), FTerminal(terminal), FWidth(width) {
  // Asks the terminal for its columns when none is given; falls back to 80 when the ioctl fails or
  // reports 0.
  if (FTerminal && FWidth <= 0) {
    winsize size{};
    FWidth = ::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  }
  FRedraw.setSingleShot(true);
  connect(&FRedraw, &QTimer::timeout, this, &TFleetDisplay::Draw);
}

TFleetDisplay::~TFleetDisplay() { Close(); }

void TFleetDisplay::Show(const QString& key, const QString& label, const QString& state, int percent) {
  auto it = std::find_if(FLines.begin(), FLines.end(), [&](const TLine& l) { return l.Key == key; });
  // New keys go to the end, so lines keep the order in which devices first appeared.
  if (it == FLines.end()) it = FLines.insert(FLines.end(), TLine{key, label, QString(), -1, -1});
  const bool newState = it->State != state;
  it->Label = label;
  it->State = state;
  it->Percent = percent;
  if (FTerminal) return Changed();
  // Plain lines: each new state, and each tenth of a transfer.
  const int tenth = percent < 0 ? -1 : percent / 10;
  // Example: after "50%" is printed (tenth 5), 57% is skipped and 60% is printed; a new state is
  // always printed and resets the tenth, so a later transfer starting at 0% shows again.
  if (!newState && tenth <= it->PrintedTenth) return;
  it->PrintedTenth = newState ? tenth : std::max(tenth, it->PrintedTenth);
  Write(FOut, it->Percent < 0 ? QStringLiteral("%1: %2\n").arg(it->Label, it->State)
                               : QStringLiteral("%1: %2 %3%\n").arg(it->Label, it->State).arg(it->Percent));
  std::fflush(FOut);
}

void TFleetDisplay::Drop(const QString& key) {
  FLines.erase(std::remove_if(FLines.begin(), FLines.end(), [&](const TLine& l) { return l.Key == key; }),
               FLines.end());
  if (FTerminal) Changed();
}

void TFleetDisplay::Message(FILE* stream, const QString& text, bool bell) {
  // Stdout is flushed before the erase, and the erase before the message, so text on stdout,
  // stderr and the live lines does not interleave on the screen.
  std::fflush(stdout);
  Erase();
  if (bell && FTerminal) Write(FOut, QStringLiteral("\a"));
  std::fflush(FOut);
  Write(stream, text + '\n');
  std::fflush(stream);
  if (FTerminal) Draw();
}

void TFleetDisplay::Close() {
  // The pending redraw is stopped first, or it would draw the lines again after the erase.
  FRedraw.stop();
  Erase();
  FLines.clear();
}

QString TFleetDisplay::Format(const TLine& line, int labelWidth) const {
  // A negative field width left-aligns the label, so states line up under the longest label.
  QString text = QStringLiteral("%1  %2").arg(line.Label, -labelWidth).arg(line.State);
  if (line.Percent >= 0) {
    // Example: 45% fills 45*20/100 = 9 of 20 cells, giving "[#########...........]  45%".
    const int filled = line.Percent * barWidth / 100;
    text += QStringLiteral("  [%1%2] %3%")
                .arg(QString(filled, QChar('#')), QString(barWidth - filled, QChar('.')))
                .arg(line.Percent, 3);
  }
  return text;
}

void TFleetDisplay::Changed() {
  if (FRedraw.isActive()) return;
  // A redraw runs at once when there has been none yet or 100 ms have passed; otherwise it is
  // scheduled for the rest, e.g. 70 ms when the last draw was 30 ms ago.
  if (!FSinceDraw.isValid() || FSinceDraw.elapsed() >= msRedraw)
    Draw();
  else
    FRedraw.start(msRedraw - static_cast<int>(FSinceDraw.elapsed()));
}

void TFleetDisplay::Draw() {
  if (!FTerminal) return;
  FRedraw.stop();
  Erase();
  int labelWidth = 0;
  for (const TLine& line : FLines) labelWidth = std::max(labelWidth, static_cast<int>(line.Label.size()));
  // Lines are cut to one less than the width so none wraps; Erase relies on FDrawn being the exact
  // count of rows on screen.
  for (const TLine& line : FLines) Write(FOut, Format(line, labelWidth).left(FWidth - 1) + '\n');
  FDrawn = static_cast<int>(FLines.size());
  std::fflush(FOut);
  FSinceDraw.start();
}

void TFleetDisplay::Erase() {
  if (!FTerminal || FDrawn == 0) return;
  // Up to the first live line, then clear to the end of the screen.
  Write(FOut, QStringLiteral("\x1b[%1A\r\x1b[J").arg(FDrawn));
  FDrawn = 0;
}
