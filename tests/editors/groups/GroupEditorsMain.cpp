// Test entry of the group editors: one application object for every test,
// the beep counted instead of sounded.
#include <gtest/gtest.h>

#include <QApplication>

#include "GroupEditorFixture.h"
#include "editors/framework/SettingsKeyFilter.h"

int GroupEditorBeeps = 0;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetSettingsBeepHandler([] { ++GroupEditorBeeps; });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
