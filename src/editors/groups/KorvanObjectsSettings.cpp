/*
 * Edits the object numbers of partitions 0 ... 99. Partition 0 is in a line edit bound to one
 * settings node; partitions 1 ... 99 are in a ten-row grid over the frame's own copy of a
 * TPartObjNumberList. The data source turns each cell into a partition number and, through
 * PartitionIndex, into a list entry, and cell edits go straight into the frame's list.
 * SetPartObjNumberList fills that copy, and InitSettings creates the data source once over
 * whatever list exists. Apply checks the partition 0 edit and then each list entry from index 1
 * against the same node's range.
 */
#include "editors/groups/KorvanObjectsSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "codes/PartObjNumber.h"
#include "config/Settings.h"
#include "editors/framework/GroupFrameControls.h"

namespace {
constexpr int columnWidth = 55;
constexpr int gridColumns = 11;

// An entry's object number holds 16 bits; a bigger number cannot be stored.
constexpr int64_t objNumberLimit = 0xFFFF;

const char* const objNumberLabel = "Номер объекта";
}  // namespace

TKorvanObjectsDS::TKorvanObjectsDS(TPartObjNumberList* list, const TSetting* limits, QObject* parent)
    : TGroupDataSource(parent), FList(list), FLimits(limits) {
  QStringList captions{QString()};
  for (int c = 1; c <= 10; ++c) captions << QString::number(c);
  SetColumns(captions);
}

int TKorvanObjectsDS::CellPartition(int row, int column) {
  // Example: row 0, column 2 is partition 1, column 10 is partition 9 and column 11 is partition
  // 10. Row 9, column 11 gives 100.
  if (row < 0 || row > 9 || column < 2 || column > gridColumns) return 0;
  if (column == gridColumns) return 10 * (row + 1);
  return 10 * row + (column - 1);
}

bool TKorvanObjectsDS::IsReadOnly(int row, int column) const {
  // This makes the cell of partition 100 read-only on top of the base rules.
  return TGroupDataSource::IsReadOnly(row, column) || CellPartition(row, column) > 99;
}

QVariant TKorvanObjectsDS::GetValue(int row, int column) const {
  if (column == 1) {
    const int first = 10 * row + 1;
    // Row 3 reads "31 ... 40", while row 9 is cut to "91 ... 99".
    return QStringLiteral("%1 ... %2").arg(first).arg(row == 9 ? 99 : first + 9);
  }
  const int index = TPartObjNumberList::PartitionIndex(CellPartition(row, column));
  // An index out of range, or no list attached, shows an empty cell.
  if (!FList || index < 0 || index >= FList->Count()) return {};
  return static_cast<int>(FList->GetObjNumber(index));
}

bool TKorvanObjectsDS::SetValue(int row, int column, const QVariant& value) {
  const int index = TPartObjNumberList::PartitionIndex(CellPartition(row, column));
  if (!FList || index < 0 || index >= FList->Count()) return false;
  int64_t number = 0;
  // Empty or unparsable text becomes 0, so clearing a cell or typing letters stores 0.
  const QString text = value.isNull() ? QString() : value.toString().trimmed();
  if (!text.isEmpty()) {
    bool ok = false;
    number = text.toLongLong(&ok);
    if (!ok) number = 0;
  }
  // A negative number changes nothing; one that does not fit the entry is
  // refused with the object numbers' range message.
  if (number < 0) return false;
  if (number > objNumberLimit) return RefuseNumber(FLimits, number, QString::fromUtf8(objNumberLabel));
  // Example: 65535 is stored, while 70000 goes to RefuseNumber and its result is returned.
  FList->SetObjNumber(index, static_cast<uint16_t>(number));
  return true;
}

TKorvanObjectsSettingsFrame::TKorvanObjectsSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("KorvanObjectsSettingsFrame"));
  resize(650, 248);
  setFixedHeight(248);
  QLabel* label =
      PlaceLabel(this, "Part0TitleLabel", QStringLiteral("Номер объекта для нулевого раздела"), 20, 11);
  Part0Edit = PlaceEdit(this, "Part0Edit", 230, 8, 120, label);
  MakeRoomForLabels(this, {label}, Part0Edit);
  View = new QTableView(this);
  View->setObjectName(QStringLiteral("View"));
  View->setAccessibleName(QStringLiteral("Номера объектов разделов"));
  View->setGeometry(20, 35, 609, 206);
  View->setItemDelegate(new TDigitsDelegate(View, 5));
  RouteWheelOf(View);
}

TKorvanObjectsSettingsFrame::~TKorvanObjectsSettingsFrame() {
  // The grid's model outlives the list by a moment: it must not reach it.
  if (FDataSource) FDataSource->SetList(nullptr);
}

void TKorvanObjectsSettingsFrame::SetPartObjNumberList(const TPartObjNumberList* list) {
  GuardedCall("TKorvanObjectsSettingsFrame.SetPartObjNumberList", [&] {
    if (!list) {
      // The model is detached before the list is freed, then refreshed so the grid shows empty
      // cells.
      if (FDataSource) FDataSource->SetList(nullptr);
      FList.reset();
      if (FDataSource) FDataSource->DataChanged();
      return;
    }
    // Repaints are held off while the list and the model change together.
    View->setUpdatesEnabled(false);
    if (!FList) FList = std::make_unique<TPartObjNumberList>();
    FList->Assign(list);
    if (FDataSource) {
      FDataSource->SetList(FList.get());
      FDataSource->DataChanged();
    }
    View->setUpdatesEnabled(true);
  });
}

void TKorvanObjectsSettingsFrame::InitColumn() {
  View->setModel(FDataSource);
  SetupSettingsGrid(View, QList<int>(gridColumns, columnWidth));
}

bool TKorvanObjectsSettingsFrame::InitSettings() {
  return GuardedCall("TKorvanObjectsSettingsFrame.InitSettingsGroup", false, [&] {
    if (!SettingsList()) return false;
    FPart0 = SettingsList()->GetSetting(1, 19, 3, -1, -1);
    if (!FPart0) return false;
    View->setUpdatesEnabled(false);
    // The data source is made only once. Later calls keep it and its list pointer, which
    // SetPartObjNumberList updates.
    if (!FDataSource) {
      FDataSource = new TKorvanObjectsDS(FList.get(), FPart0, this);
      InitColumn();
    }
    View->setUpdatesEnabled(true);
    SetListToValues();
    return true;
  });
}

void TKorvanObjectsSettingsFrame::SetListToValues() {
  FPart0Value = static_cast<uint32_t>(FPart0->GetIntValue());
  WriteToForm();
}

void TKorvanObjectsSettingsFrame::WriteToForm() {
  Part0Edit->setText(QString::number(FPart0Value));
  if (FDataSource) FDataSource->DataChanged();
}

bool TKorvanObjectsSettingsFrame::LoadParameters() {
  return GuardedCall("TKorvanObjectsSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

bool TKorvanObjectsSettingsFrame::Apply() {
  return GuardedCall("TKorvanObjectsSettingsFrame.Apply", false, [&] {
    if (!FPart0) return false;
    int64_t value = 0;
    if (!SettingsEdit::CheckNumberEdit(FPart0, Part0Edit, QStringLiteral("Номер объекта для нулевого раздела"), this,
                                       value)) {
      FocusControl(Part0Edit);
      return false;
    }
    FPart0Value = static_cast<uint32_t>(value);
    FPart0->SetIntValue(value);
    // With no list there is nothing more to check, and partition 0 is already written.
    if (!FList) return true;
    // Every entry is checked, also those no cell shows.
    for (int index = 1; index < FList->Count(); ++index) {
      if (!SettingsEdit::CheckNumber(FPart0, FList->GetObjNumber(index), QString::fromUtf8(objNumberLabel), this)) {
        // The index holds the tens in its high four bits and the units in its low four: index 18
        // gives partition 12. An index whose low part is 10 ... 15, such as 26, selects no cell,
        // but the grid still takes focus.
        const int partition = (index / 16) * 10 + index % 16;
        if (index % 16 < 10 && partition >= 1 && partition <= 99 && FDataSource) {
          const int row = (partition - 1) / 10;
          const int column = partition % 10 == 0 ? 10 : partition % 10;
          View->setCurrentIndex(FDataSource->index(row, column));
        }
        FocusControl(View);
        return false;
      }
    }
    return true;
  });
}
