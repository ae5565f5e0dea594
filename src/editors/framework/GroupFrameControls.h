#pragma once
// Small helpers of the group editors: controls placed at the product's fixed
// positions with their accessible names, combo boxes whose items carry
// numbers, and the editors' own error messages.
#include <QList>
#include <QPair>
#include <QString>
#include <initializer_list>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TSettingsFrame;

// Edit boxes and combo boxes are 21 pixels high, labels one text line.
constexpr int groupControlHeight = 21;

QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int left, int top);
// The label (if any) names the control for screen readers and takes it as buddy.
QLineEdit* PlaceEdit(QWidget* parent, const char* name, int left, int top, int width, QLabel* label);
QComboBox* PlaceCombo(QWidget* parent, const char* name, int left, int top, int width, QLabel* label);
QPushButton* PlaceButton(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                         int height);
// Fills a drop-down list with (text, number) items; nothing is selected.
void FillComboNumbers(QComboBox* combo, std::initializer_list<QPair<QString, int>> items);

// The product's positions suit its narrow desktop font. Where the system's
// font is wider, the controls right of a column boundary move right so that
// nothing is clipped:
// - every label of Labels ends at least 6 pixels before FirstInput;
void MakeRoomForLabels(QWidget* frame, std::initializer_list<QLabel*> labels, QWidget* firstInput);
// - a combo box grows to show its longest item, pushing what stands to its right.
void FitComboToItems(QWidget* frame, QComboBox* combo);
// Moves every direct child of Frame whose left edge is at or right of X by Delta.
void ShiftControlsRightOf(QWidget* frame, int x, int delta);

// An editor's own validation failure: the frame's OnApplyError (its panel
// opens), then the message box with the product's caption.
void ShowApplyError(TSettingsFrame* frame, const QString& message);
// Fills the "%s" placeholders of a message in order.
QString FormatMessage(const char* pattern, std::initializer_list<QString> args);
