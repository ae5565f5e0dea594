#pragma once
// The one way a workflow asks the user something: title, text, icon and the
// buttons offered, answered with the button chosen. The programs show real
// message boxes, the command line prints, tests answer from a script.
#include <QFlags>
#include <QList>
#include <QString>

enum class TMsgIcon { Information, Warning, Error, Question };

enum class TMsgButton { None = 0x0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
Q_DECLARE_FLAGS(TMsgButtons, TMsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgButtons)

class IMessageBoxes {
public:
  virtual ~IMessageBoxes() = default;
  // Shows the message modally and returns the button chosen; a box closed
  // without a choice answers with its most cautious button (see CautiousAnswer).
  virtual TMsgButton Show(const QString& title, const QString& text, TMsgIcon icon, TMsgButtons buttons) = 0;
};

// The answer of a box that was dismissed: Cancel, else No, else Ok.
TMsgButton CautiousAnswer(TMsgButtons buttons);

// Records every message and answers from a queue; with the queue empty it
// gives the cautious answer, so an unexpected question never confirms anything.
class TScriptedMessageBoxes : public IMessageBoxes {
public:
  struct TShown {
    QString Title;
    QString Text;
    TMsgIcon Icon;
    TMsgButtons Buttons;
  };
  TMsgButton Show(const QString& title, const QString& text, TMsgIcon icon, TMsgButtons buttons) override;

  QList<TMsgButton> Answers;
  QList<TShown> Shown;
};
