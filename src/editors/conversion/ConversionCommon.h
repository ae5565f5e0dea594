#pragma once
// What the conversion-table editors share: their texts, their message boxes
// (captioned with the unit of the table they edit) and the EPAF comments as
// the grids and labels show them.
#include <QString>
#include <array>
#include <string>
#include <utility>

#include "workflows/MessageBoxes.h"

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ConversionText {
inline const QString CidEpafCaption = QStringLiteral("Преобразование кодов ContactID в коды EPAF");
inline const QString EpafCidCaption = QStringLiteral("Преобразование кодов EPAF в коды ContactID");

inline const QString CidCodeLabel = QStringLiteral("Код ContactID");
inline const QString ZoneLabel = QStringLiteral("Зона/Пользователь");
inline const QString AnyZoneLabel = QStringLiteral("Зона/Пользователь ('xx' для любой)");
inline const QString EpafCodeLabel = QStringLiteral("Код EPAF");
inline const QString ExcludedEpafLabel = QStringLiteral("Код EPAF ('--' для исключения)");
inline const QString EpafDescColumn = QStringLiteral("Описание EPAF");

inline const QString Add = QStringLiteral("Добавить");
inline const QString Change = QStringLiteral("Изменить");
inline const QString Delete = QStringLiteral("Удалить");
inline const QString List = QStringLiteral("Список...");
inline const QString Ok = QStringLiteral("ОК");
inline const QString Cancel = QStringLiteral("Отмена");
inline const QString Search = QStringLiteral("Поиск");
inline const QString EditDialogCaption = QStringLiteral("Редактирование преобразования");

inline const QString DeleteQuestion = QStringLiteral("Удалить преобразование из списка?");
inline const QString WrongCidCode = QStringLiteral("Неправильный Код ContactID");
inline const QString WrongZone = QStringLiteral("Неправильные Зона/Пользователь");
inline const QString WrongEpafCode = QStringLiteral("Неправильный Код EPAF");
// CID side: code, zone, the EPAF code already there.
inline const QString CidEpafExistsOther =
    QStringLiteral("Преобразование для кода %1 и зоны %2 уже есть - %3. Добавление невозможно.");
inline const QString CidEpafExistsSame =
    QStringLiteral("Преобразование для кода %1 и зоны %2 в код %3 уже есть. Добавление невозможно.");
// EPAF side: EPAF code, then the code and zone already there (resp. typed).
inline const QString EpafCidExistsOther =
    QStringLiteral("Преобразование для кода %1 уже есть - в код %2 и зону %3 . Добавление невозможно.");
inline const QString EpafCidExistsSame =
    QStringLiteral("Преобразование для кода %1 в код %2 и зону %3 уже есть. Добавление невозможно.");

// The grid and its filters.
inline const QString FilterAll = QStringLiteral("(Все)");
inline const QString FilterCustom = QStringLiteral("(Фильтр...)");
inline const QString FilterDialogCaption = QStringLiteral("Пользовательский фильтр");
inline const QString FilterShowRows = QStringLiteral("Показывать строки, для которых:");
inline const QString FilterAnd = QStringLiteral("И");
inline const QString FilterOr = QStringLiteral("ИЛИ");
inline const QString FilterHint = QStringLiteral(
    "Используйте '_' для обозначения одного символа\nИспользуйте '%' для обозначения группы символов");
inline const QString FilterEmpty = QStringLiteral("<Фильтр пуст>");
inline const QString FilterClear = QStringLiteral("Очистить");
inline const QString FilterActive = QStringLiteral("Фильтр включен");
inline const QString FilterValue = QStringLiteral("Значение");
inline const QString FilterOperator = QStringLiteral("Условие");
}  // namespace ConversionText

// The message-box styles of the conversion units.
enum class TConversionSide { CidEpaf, EpafCid };
constexpr int convIconError = 16;
constexpr int convIconInformation = 64;
constexpr int convQuestionYesNo = 36;

// Shows Text with the caption of Side's unit; Style is one of the three above.
// Without boxes nothing is shown and the answer is the cautious one.
TMsgButton ShowConversionMessage(IMessageBoxes* boxes, TConversionSide side, const QString& text, int style);

// The comment of an EPAF code text (exact match, as the comment table reads
// it), ready to show; empty when there is none.
QString ConversionComment(const std::string& epafCode);

// The trimmed text of a box as device text.
std::string TrimmedText(const QLineEdit* edit);
// Sets Edit's text to Text when it differs, keeping the cursor where it was
// (relative to the end when the text shrinks at its front).
void SetEditText(QLineEdit* edit, const QString& text);

// Centres a top-level dialog on the screen it is shown on.
void CentreOnScreen(QWidget* dialog);

// The captions of a side's three boxes.
struct TConversionLabels {
  QString CidCode, Zone, EpafCode;
};

// The three boxes of one conversion, each with its label (which names the box
// for screen readers), as the summary frames and the edit dialogs show them.
// InOrder holds (label, box) in the side's tab order: the EPAF code first on
// the EPAF-to-CID side.
struct TConversionBoxes {
  QLineEdit* CidCode;
  QLineEdit* ZoneNumber;
  QLineEdit* EpafCode;
  std::array<std::pair<QLabel*, QLineEdit*>, 3> InOrder;
};
// Boxes 90 pixels wide: the CID code takes CidMaxLength characters, the zone
// 3, the EPAF code 2 (its box named EpafEditName).
TConversionBoxes MakeConversionBoxes(QWidget* parent, TConversionSide side, const TConversionLabels& labels,
                                     int cidMaxLength, const char* epafEditName);

// "ОК" (the default button, accepts) and "Отмена" (rejects) at the right of a strip.
struct TOkCancel {
  QHBoxLayout* Strip;
  QPushButton* Ok;
  QPushButton* Cancel;
};
TOkCancel MakeOkCancel(QDialog* dialog);
