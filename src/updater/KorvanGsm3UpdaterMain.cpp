/*
 * Builds the updater's fixed-size dialog and repaints it from each TUpdaterView it receives. The
 * constructor lays out four read-only version rows, a status picture with wrapping text beside it,
 * a row with the checkbox and the update button, and a progress bar, then shows an empty view so
 * every widget starts from one state. ShowView stores the view, copies each field into its widget
 * and redraws the picture only when the icon number changes. The checkbox and the button reach the
 * outside only through the form's own signals.
 */
#include "updater/KorvanGsm3UpdaterMain.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "common/CommonUtils.h"
#include "updater/StatusIcons.h"
#include "workflows/UpdaterTexts.h"

namespace {

// The window's client area at the classic 8-point dialog font (13 px line);
// larger desktop fonts scale it so every text still fits.
constexpr int ClientWidth = 319;
constexpr int ClientHeight = 230;
constexpr qreal ClassicLineHeight = 13.0;

}  // namespace

TKorvanGsm3UpdaterMainForm::TKorvanGsm3UpdaterMainForm(const QString& programFile, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TKorvanGsm3UpdaterMainForm"));
  std::string version;
  // The version string starts empty, and the caption shows whatever it holds after this call.
  GetFileVersion(QFile::encodeName(programFile).toStdString(), version);
  setWindowTitle(UpdaterText::Caption + QString::fromStdString(version));

  auto* grid = new QGridLayout;
  // AddVersionRow appends at grid->rowCount(), so the order of these calls is the on-screen order:
  // current boot, current main, new boot, new main.
  CurrBootVersionEdit = AddVersionRow(grid, QStringLiteral("CurrBootVersion"), UpdaterText::CurrBootVersionLabel);
  CurrMainVersionEdit = AddVersionRow(grid, QStringLiteral("CurrMainVersion"), UpdaterText::CurrMainVersionLabel);
  NewBootVersionEdit = AddVersionRow(grid, QStringLiteral("NewBootVersion"), UpdaterText::NewBootVersionLabel);
  NewMainVersionEdit = AddVersionRow(grid, QStringLiteral("NewMainVersion"), UpdaterText::NewMainVersionLabel);

  Image = new QLabel;
  Image->setObjectName(QStringLiteral("Image"));
  // 52 x 52 leaves a small margin around the 48 x 48 pictures that UpdaterStatusIcon draws.
  Image->setFixedSize(52, 52);
  Image->setAlignment(Qt::AlignCenter);
  InfoLabel = new QLabel;
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  InfoLabel->setWordWrap(true);
  InfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text keeps any markup-like characters in the info text from being interpreted as rich
  // text.
  InfoLabel->setTextFormat(Qt::PlainText);
  auto* info = new QHBoxLayout;
  info->addWidget(Image, 0, Qt::AlignTop);
  info->addWidget(InfoLabel, 1);

  SetCidEpafCB = new QCheckBox(UpdaterText::SetCidEpaf);
  SetCidEpafCB->setObjectName(QStringLiteral("SetCidEpafCB"));
  // ShowView blocks this signal while it sets the box, so only the user's clicks are forwarded.
  connect(SetCidEpafCB, &QCheckBox::toggled, this, &TKorvanGsm3UpdaterMainForm::SetCidEpafToggled);
  UpdateButton = new QPushButton(UpdaterText::UpdateButton);
  UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
  // Without this, the button could take Enter as the dialog's default button and start an update
  // from a key press.
  UpdateButton->setAutoDefault(false);
  connect(UpdateButton, &QPushButton::clicked, this, &TKorvanGsm3UpdaterMainForm::UpdateClicked);
  ProgressBar = new QProgressBar;
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setTextVisible(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SetCidEpafCB);
  buttons->addStretch(1);
  buttons->addWidget(UpdateButton);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  // Stretch 1 gives the info row all the height the other rows leave over.
  layout->addLayout(info, 1);
  layout->addLayout(buttons);
  layout->addWidget(ProgressBar);
  // The progress bar keeps its place while hidden, so the window never jumps.
  QSizePolicy keep = ProgressBar->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  ProgressBar->setSizePolicy(keep);

  // For example, a 26 px font line gives scale 2.0 and a 638 x 460 window; a smaller font is
  // clamped to 1.0, so the window never shrinks below 319 x 230.
  const qreal scale = std::max<qreal>(1.0, fontMetrics().height() / ClassicLineHeight);
  setFixedSize(qRound(ClientWidth * scale), qRound(ClientHeight * scale));
  // Centres the window on the primary screen's available area; with no screen it keeps its default
  // position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  ShowView(TUpdaterView{});
}

// For the name "CurrBootVersion" this makes CurrBootVersionEdit and CurrBootVersionLabel. The edit
// is read-only and takes no focus, so Tab skips it, and the caption is its buddy.
QLineEdit* TKorvanGsm3UpdaterMainForm::AddVersionRow(QGridLayout* grid, const QString& name, const QString& label) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name + QStringLiteral("Edit"));
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  auto* caption = new QLabel(label);
  caption->setObjectName(name + QStringLiteral("Label"));
  caption->setBuddy(edit);
  const int row = grid->rowCount();
  grid->addWidget(caption, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

void TKorvanGsm3UpdaterMainForm::ShowView(const TUpdaterView& view) {
  FView = view;
  // Device versions pass through UpdaterShownVersion, while the new versions are shown as the view
  // holds them.
  CurrBootVersionEdit->setText(UpdaterShownVersion(view.DevBootVersion));
  CurrMainVersionEdit->setText(UpdaterShownVersion(view.DevMainVersion));
  NewBootVersionEdit->setText(view.NewBootVersion);
  NewMainVersionEdit->setText(view.NewMainVersion);
  // FShownIcon starts at -1, so the first view draws its picture; after that a repeat of the same
  // icon skips repainting.
  if (view.Icon != FShownIcon) {
    Image->setPixmap(UpdaterStatusIcon(view.Icon));
    FShownIcon = view.Icon;
  }
  InfoLabel->setText(UpdaterPlainText(view.InfoText));
  UpdateButton->setEnabled(view.UpdateEnabled);
  {
    // Without the blocker, setting the box from the view would emit toggled and send
    // SetCidEpafToggled back as if the user had clicked.
    const QSignalBlocker quiet(SetCidEpafCB);
    SetCidEpafCB->setChecked(view.SetCidEpafChecked);
  }
  SetCidEpafCB->setEnabled(view.SetCidEpafEnabled);
  SetCidEpafCB->setVisible(view.SetCidEpafVisible);
  // The bar counts bytes of the image being sent.
  ProgressBar->setRange(0, static_cast<int>(std::clamp<qint64>(view.ProgressMax, 0, INT_MAX)));
  // The position is clamped to the range just set, so a negative or overshooting position shows an
  // empty or full bar.
  ProgressBar->setValue(static_cast<int>(std::clamp<qint64>(view.ProgressPos, 0, ProgressBar->maximum())));
  ProgressBar->setVisible(view.ProgressVisible);
}
