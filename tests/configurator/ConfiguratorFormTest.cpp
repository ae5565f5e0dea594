// What the window shows is what the device and the files get: a grid cell
// typed into and left open reaches the configuration before anything reads
// the form (Write from the toolbar, Save as, a save with nobody at the
// screen); the status bar keeps the device state on show while the pointer
// rests on a toolbar button; long state texts are shown whole.
#include <QApplication>
#include <QHelpEvent>
#include <QScrollArea>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include "ConfiguratorWindowRig.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"
#include "editors/groups/CspSettings.h"
#include "editors/groups/OnlineSettings.h"
#include "editors/framework/SettingsPanel.h"

namespace {

const QString txtNoAnswer = QStringLiteral("Не получен ответ от Korvan GSM III. Переподключите Korvan GSM III.");

QToolButton* ToolButton(TKorvanGsm3ConfigMainForm& form, QAction* action) {
  auto* bar = form.findChild<QToolBar*>("ToolBar");
  return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(action)) : nullptr;
}

// A left click in the middle of Widget, delivered to the window as the
// window system does: the toolkit gives the focus by the widget's policy.
void Click(QWidget* widget, QPoint at = {}) {
  QCoreApplication::processEvents();
  if (at.isNull()) at = widget->rect().center();
  QWindow* window = widget->window()->windowHandle();
  QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(widget->mapToGlobal(at)));
}

// Opens a panel with a click on its caption.
void OpenByClick(TSettingsPanelFrame* panel) {
  if (!panel->IsOpen()) Click(panel->SettingsLabel());
  ASSERT_TRUE(panel->IsOpen());
}

// Double-clicks a grid cell in the window and types Text into its editor, no Enter.
void TypeIntoCell(TKorvanGsm3ConfigMainForm& form, QTableView* view, int row, int column, const QString& text) {
  const QModelIndex index = view->model()->index(row, column);
  QCoreApplication::processEvents();
  form.InfoScrollBox()->ensureWidgetVisible(view);
  QCoreApplication::processEvents();
  QWidget* viewport = view->viewport();
  QWindow* window = form.windowHandle();
  QTest::mouseDClick(window, Qt::LeftButton, {},
                     window->mapFromGlobal(viewport->mapToGlobal(view->visualRect(index).center())));
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
  ASSERT_NE(editor, nullptr) << "no cell editor";
  ASSERT_EQ(QApplication::focusWidget(), editor);
  editor->selectAll();
  QTest::keyClicks(editor, text);
}

// The operator name of element 0 (MEGAFON) in a configuration block.
QString OperatorName(const QByteArray& block) {
  TSettingsList tree;
  if (!BuildDefaultSettings(tree)) return {};
  tree.DecodeSettings(TByteArray(block.begin(), block.end()));
  return QString::fromStdString(tree.GetSetting(2, 2, 0, 0, -1)->GetStrValue());
}

class ConfiguratorOpenCell : public ConnectedWindowTest {
protected:
  QTableView* Operators() {
    OpenByClick(Form().Panel(piCsp));
    return static_cast<TCspSettingsFrame*>(Form().Frame(piCsp))->View;
  }
  QTableView* Servers() {
    OpenByClick(Form().Panel(piOnline));
    return static_cast<TOnlineSettingsFrame*>(Form().Frame(piOnline))->View;
  }
};

// MEGAFON's name typed over, no Enter, "Записать" clicked in the toolbar and
// answered "Да": a name too long for the device stops the write with its
// message; a good one is what the device receives.
TEST_F(ConfiguratorOpenCell, WriteFromTheToolbarTakesTheTypedName) {
  const struct {
    const char* Typed;
    QStringList Boxes;
    bool Written;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRST",
       {"Ошибка: Значение поля \"Название\" должно иметь строку длиной не более 16 символов."},
       false},
      {"ZETA", {"Записать новую конфигурацию в Korvan GSM III?", "Запись конфигурации завершена"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Rig.Boxes.Shown.clear();
    Rig.Device->Commands.clear();
    TypeIntoCell(Form(), Operators(), 0, 1, c.Typed);
    Rig.Boxes.Answers = {TMsgButton::Yes};
    QSignalSpy finished(Form().Session(), &TConfiguratorSession::TaskFinished);
    Click(ToolButton(Form(), Form().WriteAction));
    if (c.Written) {
      ASSERT_TRUE(finished.wait(10000));
    }
    EXPECT_EQ(Rig.BoxTexts(), c.Boxes);
    EXPECT_EQ(Rig.Device->Commands.contains("UPLOAD_SETTINGS"), c.Written);
    if (c.Written) {
      EXPECT_EQ(OperatorName(Rig.Device->StoredSettings), c.Typed);
    } else {
      EXPECT_EQ(QApplication::focusWidget(), Operators()) << "the refused grid has the focus";
    }
  }
}

// The GPRS server's port typed as "123456", no Enter, "Сохранить
// конфигурацию как..." clicked: refused with the port's message, no file.
TEST_F(ConfiguratorOpenCell, SaveAsChecksTheTypedPort) {
  TypeIntoCell(Form(), Servers(), 0, 2, "123456");
  const QString file = Rig.Path("port.KorvanCnf");
  Rig.Dialogs.Answers = {file};
  Click(ToolButton(Form(), Form().SaveFileAction));
  EXPECT_EQ(Rig.BoxTexts(),
            QStringList{"Ошибка: Значение поля \"Порт\" должно иметь строку длиной не более 5 символов."});
  EXPECT_TRUE(Rig.Dialogs.Asked.isEmpty());
  EXPECT_FALSE(QFile::exists(file));
}

// A save started by the program itself while a cell is open and nothing takes
// the focus: the file holds what the cell shows.
TEST_F(ConfiguratorOpenCell, ASaveNobodyClickedTakesTheTypedName) {
  QTableView* view = Operators();
  TypeIntoCell(Form(), view, 0, 1, "ZETA");
  QWidget* editor = QApplication::focusWidget();
  const QString file = Rig.Path("typed.KorvanCnf");
  Rig.Dialogs.Answers = {file};
  Form().SaveFileAction->trigger();
  EXPECT_TRUE(Rig.Boxes.Shown.isEmpty()) << Rig.BoxTexts().join(" | ").toStdString();
  EXPECT_EQ(OperatorName(Bytes(file)), "ZETA");
  EXPECT_EQ(view->model()->index(0, 1).data().toString(), "ZETA");
  EXPECT_NE(QApplication::focusWidget(), editor) << "the cell editor is closed";
}

// ---------------------------------------------------------------------------
// Status bar

// The pointer rests on "Считать" while the read runs and after the device is
// unplugged: version, connection, state and progress stay on show, and the
// button's hint is its tool tip.
TEST(ConfiguratorStatusBar, KeepsTheDeviceStateWhileThePointerRestsOnAButton) {
  TWindowRig rig;
  rig.Faults["DOWNLOAD_SETTINGS"] = TFakeFault::Silent;
  ASSERT_TRUE(rig.StartConnected());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  QToolButton* read = ToolButton(f, f.ReadAction);
  ASSERT_NE(read, nullptr);
  const QPoint at = read->rect().center();
  QEnterEvent enter(at, read->mapTo(read->window(), at), read->mapToGlobal(at));
  QApplication::sendEvent(read, &enter);
  QHelpEvent tip(QEvent::ToolTip, at, read->mapToGlobal(at));
  QApplication::sendEvent(read, &tip);
  EXPECT_EQ(QToolTip::text(), "Считать конфигурацию из Korvan GSM III");
  QToolTip::hideText();

  Click(read);
  ASSERT_TRUE(f.Session()->Busy());
  for (QWidget* panel : {static_cast<QWidget*>(f.VersionStatus), static_cast<QWidget*>(f.ConnectionStatus),
                         static_cast<QWidget*>(f.StateStatus), static_cast<QWidget*>(f.ProgressBar)})
    EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
  EXPECT_EQ(f.ConnectionStatus->text(), "Подключен");
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.StateStatus->text() == "Чтение конфигурации. Ждите..."; }, 2000));
  EXPECT_TRUE(f.statusBar()->currentMessage().isEmpty()) << f.statusBar()->currentMessage().toStdString();

  rig.Device->Unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Session()->Connected(); }, 5000));
  EXPECT_TRUE(f.ConnectionStatus->isVisible());
  EXPECT_EQ(f.ConnectionStatus->text(), "Отключен");
  EXPECT_TRUE(f.StateStatus->isVisible());
  EXPECT_EQ(f.StateStatus->text(), "Пожалуйста, подключите Korvan GSM III к компьютеру!");
}

// A device that does not answer the clock: the long state text fits the
// window's width whole; in a narrow window it ends in "…" and its tool tip is
// the whole text.
TEST(ConfiguratorStatusBar, ShowsALongStateTextWhole) {
  TWindowRig rig;
  rig.Faults["TIME="] = TFakeFault::Silent;
  rig.UseDevice(0.05);
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.Session()->Connected(); }, 5000));
  Click(ToolButton(f, f.SetDateTimeAction));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.StateStatus->text() == txtNoAnswer; }, 5000));
  QCoreApplication::processEvents();

  TStatusTextLabel* state = f.StateStatus;
  const auto toolTip = [state] {
    QToolTip::hideText();
    const QPoint at = state->rect().center();
    QHelpEvent tip(QEvent::ToolTip, at, state->mapToGlobal(at));
    QApplication::sendEvent(state, &tip);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_GE(state->contentsRect().width(), state->fontMetrics().horizontalAdvance(txtNoAnswer));
  EXPECT_EQ(state->ShownText(), txtNoAnswer);
  EXPECT_EQ(toolTip(), "");

  f.resize(560, f.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(f.width(), 560) << "the text does not hold the window wide";
  EXPECT_TRUE(state->ShownText().endsWith(QChar(0x2026))) << state->ShownText().toStdString();
  EXPECT_TRUE(txtNoAnswer.startsWith(state->ShownText().chopped(1)));
  EXPECT_EQ(toolTip(), txtNoAnswer);
  QToolTip::hideText();
}

}  // namespace
