#pragma once
// What a fleet run shows the technician: one live line per device (its port,
// state and percent) kept in place at the bottom of a terminal, with the
// lines that stay (results, prompts) printed above them. Without a terminal
// every change of state and every tenth of a transfer is a plain line.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <vector>

class TFleetDisplay : public QObject {
  Q_OBJECT
public:
  // Out: where the live lines go (stderr); Terminal: redraw them in place;
  // Width: the terminal's columns (0: asked of Out).
  TFleetDisplay(FILE* out, bool terminal, int width = 0, QObject* parent = nullptr);
  ~TFleetDisplay() override;

  // Adds or changes the live line Key; Percent -1 shows no bar.
  void Show(const QString& key, const QString& label, const QString& state, int percent);
  void Drop(const QString& key);
  // A line that stays, printed above the live lines on Stream; Bell rings the
  // terminal with it.
  void Message(FILE* stream, const QString& text, bool bell = false);
  // Takes the live lines off the screen (the run has ended).
  void Close();

private:
  struct TLine {
    QString Key, Label, State;
    int Percent = -1;
    int PrintedTenth = -1;  // plain lines: the last tenth printed
  };
  QString Format(const TLine& line, int labelWidth) const;
  void Changed();
  void Draw();
  void Erase();

  FILE* FOut;
  bool FTerminal;
  int FWidth;
  std::vector<TLine> FLines;
  int FDrawn = 0;  // rows of live lines on the screen
  QElapsedTimer FSinceDraw;
  QTimer FRedraw;
};
