/*
 * Edits eleven settings nodes of one group in a two-column form of line edits and on/off combo
 * boxes. InitSettings looks up every node and fails on the first missing one. SetListToValues
 * caches each node in a field, converting the key to its shown form. WriteToForm puts the cached
 * values into the controls, splitting the autotest period into hours and minutes and turning the
 * EPAF number into its code text. The transmission box enables or disables every other input.
 * Apply validates the controls in form order, writes each node as soon as its value passes, and
 * stops at the first failure with focus on that control.
 */
#include "editors/groups/KorvanOutSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "codes/CidEpaf.h"
#include "codes/EpafCodeComment.h"
#include "config/Settings.h"
#include "editors/groups/GroupEditorMessages.h"
#include "editors/framework/GroupFrameControls.h"
#include "editors/framework/SettingsKeyFilter.h"

namespace {
constexpr int groupTag = 19;
constexpr int keyShift = 32768;
constexpr int leftLabel = 20, leftInput = 190, rightLabel = 353, rightInput = 563;
constexpr int rowPitch = 28;
// Example: row 2 puts its label at 67 and its input at 64, so labels sit 3 px lower than their
// inputs.
int LabelTop(int row) { return 11 + row * rowPitch; }
int InputTop(int row) { return 8 + row * rowPitch; }

void FillOnOff(QComboBox* combo) {
  FillComboNumbers(combo, {{QStringLiteral("Выключено"), 0}, {QStringLiteral("Включено"), 1}});
}
}  // namespace

TKorvanOutSettingsFrame::TKorvanOutSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("KorvanOutSettingsFrame"));
  resize(797, 177);
  setMinimumHeight(177);
  setMaximumHeight(177);

  QLabel* l = PlaceLabel(this, "FormatTitleLabel", QStringLiteral("Передача по Korvan"), leftLabel, LabelTop(0));
  FormatCB = PlaceCombo(this, "FormatCB", leftInput, InputTop(0), 130, l);
  l = PlaceLabel(this, "KeyLabel", QStringLiteral("Формат ЦС"), leftLabel, LabelTop(1));
  KeyEdit = PlaceEdit(this, "KeyEdit", leftInput, InputTop(1), 129, l);
  // A shown value of 32768 maps to a stored 0 through KeyToStored.
  KeyEdit->setText(QStringLiteral("32768"));
  l = PlaceLabel(this, "ObjectTitleLabel", QStringLiteral("Номер объекта (Vexa)"), leftLabel, LabelTop(2));
  ObjectEdit = PlaceEdit(this, "ObjectEdit", leftInput, InputTop(2), 130, l);
  l = PlaceLabel(this, "AutoTestTimeTitleLabel", QStringLiteral("Период автотеста"), leftLabel, LabelTop(3));
  AutoTestTimeHourEdit = PlaceEdit(this, "AutoTestTimeHourEdit", leftInput, InputTop(3), 34, l);
  AutoTestTimeHourEdit->setText(QStringLiteral("0"));
  AutoTestTimeHourEdit->setAccessibleName(QStringLiteral("Период автотеста, час."));
  PlaceLabel(this, "AutoTestTimeHourTitleLabel", QStringLiteral("час."), leftInput + 38, LabelTop(3));
  AutoTestTimeMinEdit = PlaceEdit(this, "AutoTestTimeMinEdit", leftInput + 68, InputTop(3), 34, nullptr);
  AutoTestTimeMinEdit->setText(QStringLiteral("0"));
  AutoTestTimeMinEdit->setAccessibleName(QStringLiteral("Период автотеста, мин."));
  PlaceLabel(this, "AutoTestTimeMinTitleLabel", QStringLiteral("мин."), leftInput + 106, LabelTop(3));
  l = PlaceLabel(this, "AutoTestUseLastTitleLabel", QStringLiteral("Отсчёт от последнего события"), leftLabel,
                 LabelTop(4));
  AutoTestUseLastCB = PlaceCombo(this, "AutoTestUseLastCB", leftInput, InputTop(4), 130, l);
  l = PlaceLabel(this, "AutoTestEpafCodeTitleLabel", QStringLiteral("Код EPAF события автотеста"), leftLabel,
                 LabelTop(5));
  AutoTestEpafCodeEdit = PlaceEdit(this, "AutoTestEpafCodeEdit", leftInput, InputTop(5), 39, l);
  AutoTestEpafCodeEdit->setMaxLength(2);
  AutoTestEpafCodeCommentLabel = PlaceLabel(this, "AutoTestEpafCodeCommentLabel", QString(), leftInput + 47,
                                            LabelTop(5));
  // The comment label stretches to the frame's right edge less 10 px: 797 − 190 − 47 − 10 = 550 px
  // wide.
  AutoTestEpafCodeCommentLabel->resize(797 - leftInput - 47 - 10, AutoTestEpafCodeCommentLabel->height());

  l = PlaceLabel(this, "PacketTitleLabel", QStringLiteral("Количество пачек"), rightLabel, LabelTop(0));
  PacketEdit = PlaceEdit(this, "PacketEdit", rightInput, InputTop(0), 60, l);
  l = PlaceLabel(this, "CadrTitleLabel", QStringLiteral("Количество кадров в пачке"), rightLabel, LabelTop(1));
  CadrEdit = PlaceEdit(this, "CadrEdit", rightInput, InputTop(1), 60, l);
  l = PlaceLabel(this, "PacketDelayTitleLabel", QStringLiteral("Интервал между пачками, с"), rightLabel, LabelTop(2));
  PacketDelayEdit = PlaceEdit(this, "PacketDelayEdit", rightInput, InputTop(2), 60, l);
  l = PlaceLabel(this, "MixTitleLabel", QStringLiteral("\"Перемешивать\" пачки событий"), rightLabel, LabelTop(3));
  MixCB = PlaceCombo(this, "MixCB", rightInput, InputTop(3), 130, l);
  l = PlaceLabel(this, "MixCountTitleLabel", QStringLiteral("Количество перемешиваемых событий"), rightLabel,
                 LabelTop(4));
  MixCountEdit = PlaceEdit(this, "MixCountEdit", rightInput, InputTop(4), 60, l);

  // Tab order as the controls are numbered 0 ... 11.
  QWidget* order[] = {FormatCB,           KeyEdit,    ObjectEdit, AutoTestTimeHourEdit, AutoTestTimeMinEdit,
                      AutoTestUseLastCB,  AutoTestEpafCodeEdit, PacketEdit, CadrEdit, PacketDelayEdit,
                      MixCB,              MixCountEdit};
  // Each control is chained to the next, giving the tab order of the list.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Labels are found by the object names given to PlaceLabel above; a name that does not match
  // yields a null pointer.
  const auto label = [this](const char* name) { return findChild<QLabel*>(QString::fromLatin1(name)); };
  // Left-column labels are measured against FormatCB, and right-column ones against PacketEdit.
  MakeRoomForLabels(this,
                    {label("FormatTitleLabel"), label("KeyLabel"), label("ObjectTitleLabel"),
                     label("AutoTestTimeTitleLabel"), label("AutoTestUseLastTitleLabel"),
                     label("AutoTestEpafCodeTitleLabel")},
                    FormatCB);
  MakeRoomForLabels(this,
                    {label("PacketTitleLabel"), label("CadrTitleLabel"), label("PacketDelayTitleLabel"),
                     label("MixTitleLabel"), label("MixCountTitleLabel")},
                    PacketEdit);

  FillOnOff(FormatCB);
  FillOnOff(AutoTestUseLastCB);
  FillOnOff(MixCB);
  new TDigitKeyFilter(AutoTestTimeHourEdit, 99);
  new TDigitKeyFilter(AutoTestTimeMinEdit, 59);

  // currentIndexChanged also fires on programmatic selection, so loading through WriteToForm
  // updates the cached values through these lambdas as well.
  connect(FormatCB, &QComboBox::currentIndexChanged, this, [this] { OnFormatCBChange(); });
  connect(AutoTestUseLastCB, &QComboBox::currentIndexChanged, this,
          [this] { FAutoTestUseLastValue = static_cast<uint32_t>(ComboNumber(AutoTestUseLastCB, 0)); });
  connect(MixCB, &QComboBox::currentIndexChanged, this,
          [this] { FMixValue = static_cast<uint32_t>(ComboNumber(MixCB, 0)); });
  // textChanged fires only when the text actually differs, which is why WriteToForm also calls the
  // handler itself.
  connect(AutoTestEpafCodeEdit, &QLineEdit::textChanged, this, [this] { OnAutoTestEpafCodeEditChange(); });
}

// Example: a stored 5 is shown as 32773, and a stored 0 stays 0.
uint32_t TKorvanOutSettingsFrame::KeyToShown(uint32_t stored) { return stored > 0 ? stored + keyShift : 0; }

// This reverses KeyToShown for numbers above 32768: 32773 gives 5, while 32768, 100 and 0 all give
// 0.
uint32_t TKorvanOutSettingsFrame::KeyToStored(uint32_t shown) { return shown > keyShift ? shown - keyShift : 0; }

bool TKorvanOutSettingsFrame::InitSettings() {
  return GuardedCall("TKorvanOutSettingsFrame.InitSettingsGroup", false, [&] {
    TSettingsList* list = SettingsList();
    if (!list) return false;
    // Tags in the order the nodes are looked up.
    const std::pair<TSetting**, int> nodes[] = {
        {&FFormat, 0},      {&FObject, 1},   {&FKey, 2},          {&FPacket, 4},
        {&FCadr, 5},        {&FPacketDelay, 6}, {&FMix, 7},       {&FMixCount, 8},
        {&FAutoTestTime, 9}, {&FAutoTestUseLast, 10}, {&FAutoTestEpafNumber, 11}};
    // Each pointer is set in turn. A missing node returns false at once and leaves the later
    // pointers as they were.
    for (const auto& [node, tag] : nodes) {
      *node = list->GetSetting(1, groupTag, tag, -1, -1);
      if (!*node) return false;
    }
    SetListToValues();
    return true;
  });
}

void TKorvanOutSettingsFrame::SetListToValues() {
  FFormatValue = static_cast<uint32_t>(FFormat->GetIntValue());
  FObjectValue = static_cast<uint32_t>(FObject->GetIntValue());
  // The key is cached in its shown form, and Apply converts it back.
  FKeyShown = KeyToShown(static_cast<uint32_t>(FKey->GetIntValue()));
  FPacketValue = static_cast<uint32_t>(FPacket->GetIntValue());
  FCadrValue = static_cast<uint32_t>(FCadr->GetIntValue());
  FPacketDelayValue = static_cast<uint32_t>(FPacketDelay->GetIntValue());
  FMixValue = static_cast<uint32_t>(FMix->GetIntValue());
  FMixCountValue = static_cast<uint32_t>(FMixCount->GetIntValue());
  FAutoTestTimeValue = static_cast<uint32_t>(FAutoTestTime->GetIntValue());
  FAutoTestUseLastValue = static_cast<uint32_t>(FAutoTestUseLast->GetIntValue());
  FAutoTestEpafNumberValue = static_cast<uint32_t>(FAutoTestEpafNumber->GetIntValue());
  WriteToForm();
}

void TKorvanOutSettingsFrame::WriteToForm() {
  // Selecting an item runs the box's change handler (also when the item was
  // selected already); an unknown value keeps the selection and runs nothing.
  if (SelectComboNumber(FormatCB, FFormatValue)) OnFormatCBChange();
  ObjectEdit->setText(QString::number(FObjectValue));
  KeyEdit->setText(QString::number(FKeyShown));
  // Example: a period of 135 minutes shows as 2 hours and 15 minutes.
  AutoTestTimeHourEdit->setText(QString::number(FAutoTestTimeValue / 60));
  AutoTestTimeMinEdit->setText(QString::number(FAutoTestTimeValue % 60));
  if (SelectComboNumber(AutoTestUseLastCB, FAutoTestUseLastValue))
    FAutoTestUseLastValue = static_cast<uint32_t>(ComboNumber(AutoTestUseLastCB, 0));
  AutoTestEpafCodeEdit->setText(
      DeviceToText(CidEpaf_EpafCodeToStr(static_cast<uint16_t>(FAutoTestEpafNumberValue))));
  // This call is needed when the code text was already shown: setText then emits no textChanged,
  // and the comment label would not be refreshed.
  OnAutoTestEpafCodeEditChange();
  PacketEdit->setText(QString::number(FPacketValue));
  CadrEdit->setText(QString::number(FCadrValue));
  PacketDelayEdit->setText(QString::number(FPacketDelayValue));
  if (SelectComboNumber(MixCB, FMixValue)) FMixValue = static_cast<uint32_t>(ComboNumber(MixCB, 0));
  MixCountEdit->setText(QString::number(FMixCountValue));
}

void TKorvanOutSettingsFrame::OnFormatCBChange() {
  FFormatValue = static_cast<uint32_t>(ComboNumber(FormatCB, 0));
  // Format 0 disables every other input, and any non-zero item enables them.
  SetEnabledComponets(FFormatValue != 0);
}

void TKorvanOutSettingsFrame::SetEnabledComponets(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{ObjectEdit, KeyEdit, AutoTestTimeHourEdit, AutoTestTimeMinEdit,
                                                    AutoTestUseLastCB, AutoTestEpafCodeEdit, PacketEdit, CadrEdit,
                                                    PacketDelayEdit, MixCB, MixCountEdit})
    w->setEnabled(on);
}

void TKorvanOutSettingsFrame::OnAutoTestEpafCodeEditChange() {
  GuardedCall("TKorvanOutSettingsFrame.OnAutoTestEpafCodeEditChange", [&] {
    AutoTestEpafCodeCommentLabel->setText(
        DeviceToText(EpafCodeComment_GetComment(TextToDevice(AutoTestEpafCodeEdit->text()))));
  });
}

bool TKorvanOutSettingsFrame::LoadParameters() {
  return GuardedCall("TKorvanOutSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

// Validates an edit against its node, then updates the cache and the node. On failure neither
// changes and the edit gets focus.
bool TKorvanOutSettingsFrame::CheckEditNumber(TSetting* node, QLineEdit* edit, const char* label, uint32_t& cached) {
  int64_t value = 0;
  if (!SettingsEdit::CheckNumberEdit(node, edit, QString::fromUtf8(label), this, value)) {
    FocusControl(edit);
    return false;
  }
  cached = static_cast<uint32_t>(value);
  node->SetIntValue(value);
  return true;
}

// Follows the same steps as CheckEditNumber, with the combo box passed to CheckNumberEdit.
bool TKorvanOutSettingsFrame::CheckCombo(TSetting* node, QComboBox* combo, const char* label, uint32_t& cached) {
  int64_t value = 0;
  if (!SettingsEdit::CheckNumberEdit(node, combo, QString::fromUtf8(label), this, value)) {
    FocusControl(combo);
    return false;
  }
  cached = static_cast<uint32_t>(value);
  node->SetIntValue(value);
  return true;
}

bool TKorvanOutSettingsFrame::Apply() {
  return GuardedCall("TKorvanOutSettingsFrame.Apply", false, [&] {
    // FFormat is the first node InitSettings looks up, so null means that lookup never succeeded.
    if (!FFormat) return false;
    // Inputs disabled by transmission off are still validated and written.
    if (!CheckCombo(FFormat, FormatCB, "Передача по Korvan", FFormatValue)) return false;
    if (!CheckEditNumber(FObject, ObjectEdit, "Номер объекта (Vexa)", FObjectValue)) return false;
    int64_t shown = 0;
    // The shown number is the one checked against the key node's range, and the node then gets it
    // with the offset removed.
    if (!SettingsEdit::CheckNumberEdit(FKey, KeyEdit, QStringLiteral("Формат ЦС"), this, shown)) {
      FocusControl(KeyEdit);
      return false;
    }
    FKeyShown = static_cast<uint32_t>(shown);
    FKey->SetIntValue(KeyToStored(FKeyShown));
    // Example: transmission on with object 0 is refused after the format, object and key nodes
    // were already written. With transmission off, the pair is not required.
    if (FFormatValue == 1 && (FObjectValue == 0 || FKeyShown == 0)) {
      ShowApplyError(this, FormatMessage(GroupEditorMessage::KorvanOutNeedsKeyAndObject,
                                         {QStringLiteral("Передача по Korvan"), QStringLiteral("Формат ЦС"),
                                          QStringLiteral("Номер объекта (Vexa)")}));
      return false;
    }

    const auto autoTestFails = [&](QLineEdit* focus) {
      ShowApplyError(this, QString::fromUtf8(GroupEditorMessage::AutoTestTimeNotNumbers));
      FocusControl(focus);
      return false;
    };
    const QString hours = AutoTestTimeHourEdit->text().trimmed();
    const QString minutes = AutoTestTimeMinEdit->text().trimmed();
    // Both parts must be present, and an empty one focuses the hour edit.
    if (hours.isEmpty() || minutes.isEmpty()) return autoTestFails(AutoTestTimeHourEdit);
    bool ok = false;
    const int minuteValue = minutes.toInt(&ok);
    // Minutes are parsed first, so when both parts are bad the minute edit gets focus.
    if (!ok) return autoTestFails(AutoTestTimeMinEdit);
    const int hourValue = hours.toInt(&ok);
    if (!ok) return autoTestFails(AutoTestTimeHourEdit);
    // No range check: pasted text may give any number; the node keeps its width.
    const int64_t minutesTotal = static_cast<int64_t>(hourValue) * 60 + minuteValue;
    FAutoTestTimeValue = static_cast<uint32_t>(minutesTotal);
    FAutoTestTime->SetIntValue(minutesTotal);

    if (!CheckCombo(FAutoTestUseLast, AutoTestUseLastCB, "Отсчёт от последнего события", FAutoTestUseLastValue))
      return false;

    // The code is checked as text and stored as the number that CidEpaf_EpafCodeStrToNum gives for
    // it.
    const std::string code = TextToDevice(AutoTestEpafCodeEdit->text().trimmed());
    if (!CidEpaf_IsValidEpafCodeStr(code)) {
      ShowApplyError(this, QString::fromUtf8(GroupEditorMessage::AutoTestEpafInvalid));
      FocusControl(AutoTestEpafCodeEdit);
      return false;
    }
    FAutoTestEpafNumberValue = CidEpaf_EpafCodeStrToNum(code);
    FAutoTestEpafNumber->SetIntValue(FAutoTestEpafNumberValue);

    // The right column is checked last, top to bottom, and earlier nodes stay written if one of
    // these fails.
    if (!CheckEditNumber(FPacket, PacketEdit, "Количество пачек", FPacketValue)) return false;
    if (!CheckEditNumber(FCadr, CadrEdit, "Количество кадров в пачке", FCadrValue)) return false;
    if (!CheckEditNumber(FPacketDelay, PacketDelayEdit, "Интервал между пачками, с", FPacketDelayValue)) return false;
    if (!CheckCombo(FMix, MixCB, "\"Перемешивать\" пачки событий", FMixValue)) return false;
    if (!CheckEditNumber(FMixCount, MixCountEdit, "Количество перемешиваемых событий", FMixCountValue)) return false;
    return true;
  });
}
