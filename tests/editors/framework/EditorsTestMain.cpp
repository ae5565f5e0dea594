// One application for every widget test of the process, with the Russian
// toolkit texts the configurator loads.
#include <gtest/gtest.h>

#include <QApplication>

#include "editors/framework/Translations.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  LoadRussianTranslations(app);
  return RUN_ALL_TESTS();
}
