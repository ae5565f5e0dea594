#pragma once
// A group editor as the configurator hosts it: in a settings panel inside a
// scroll box, bound to a settings tree built from the embedded schema, its
// message boxes answered from a script. Widgets are driven with QTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "config/Settings.h"
#include "config/SettingsXml.h"
#include "editors/framework/SettingsFrame.h"
#include "editors/framework/SettingsPanel.h"
#include "workflows/MessageBoxes.h"

extern int GroupEditorBeeps;

class GroupEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDefaultSettings(Root));
    GroupEditorBeeps = 0;
    Area = std::make_unique<QScrollArea>();
    Area->resize(1100, 400);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Area->setWidget(content);
    Area->setWidgetResizable(true);
  }
  void TearDown() override { Area.reset(); }

  // A frame of class F in a new open panel; Setup runs before InitSettings.
  template <class F, class S>
  F* Host(S setup) {
    QWidget* content = Area->widget();
    Panel = new TSettingsPanelFrame(content);
    content->layout()->addWidget(Panel);
    Panel->SetScrollBox(Area.get());
    auto* frame = new F(Panel);
    frame->SetSettingsList(&Root);
    Panel->SetSettingsFrame(frame);
    frame->SetMessageBoxes(&Boxes);
    setup(frame);
    // A tall stack below, so that the box can scroll.
    auto* filler = new QWidget(content);
    filler->setFixedHeight(2000);
    content->layout()->addWidget(filler);
    Panel->show();
    filler->show();
    Area->show();
    Area->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Area.get()));
    Panel->HideInfoPanel();
    Panel->ShowInfoPanel();
    EXPECT_TRUE(frame->InitSettings());
    return frame;
  }
  template <class F>
  F* Host() {
    return Host<F>([](F*) {});
  }

  TSetting* Node(int level, int t0, int t1 = -1, int t2 = -1, int t3 = -1) {
    TSetting* node = Root.GetSetting(level, t0, t1, t2, t3);
    EXPECT_NE(node, nullptr) << level << ":" << t0 << "." << t1 << "." << t2 << "." << t3;
    return node;
  }

  // What the last message box said; empty when none was shown.
  QString LastMessage() const { return Boxes.Shown.isEmpty() ? QString() : Boxes.Shown.last().Text; }

  // Replaces the box's text as a person types it.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Backspace);
    else
      QTest::keyClicks(edit, text);
  }

  // Opens the cell's editor (F2), types Text and presses Enter; an empty text clears it.
  static void TypeCell(QTableView* view, int row, int column, const QString& text) {
    const QModelIndex index = view->model()->index(row, column);
    view->setFocus();
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor at " << row << "," << column;
    editor->selectAll();
    if (text.isEmpty())
      QTest::keyClick(editor, Qt::Key_Backspace);
    else
      QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the editor's text from its event queue.
    QCoreApplication::processEvents();
  }

  static QString Cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data(Qt::DisplayRole).toString();
  }

  TSettingsList Root;
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<QScrollArea> Area;
  TSettingsPanelFrame* Panel = nullptr;
};
