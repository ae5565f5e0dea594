// The device link runs on Qt's event loop: one application object for all
// tests. Failures the tests provoke go to an error log of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/CommonUtils.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir logDir;
  ErrLogFileName = logDir.filePath("ErrLog.txt").toStdString();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
