#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/ProgramFiles.h"
#include "workflows/ProgramPaths.h"

// A writable program folder takes the INI, logs and transfer files, unless it
// belongs to an installed copy: then they go elsewhere even for root, who may
// write anywhere.
TEST(ProgramPaths, InstalledCopyKeepsItsProgramFolderClean) {
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir tree;
  ASSERT_TRUE(tree.isValid());
  const QString bin = tree.filePath("usr/bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  const QString data = QFile::decodeName(ProgramDataFolder(QFile::encodeName(bin).toStdString()).c_str());

  EXPECT_TRUE(ProgramFolderTakesFiles(bin));
  EXPECT_EQ(ProgramIniFolder(bin), bin);
  EXPECT_EQ(ProgramDataPath(bin, "KorvanGsm3_Main.bin"), QDir(bin).filePath("KorvanGsm3_Main.bin"));

  ASSERT_TRUE(QDir().mkpath(data));
  QFile image(QDir(data).filePath("KorvanGsm3_Main.bin"));
  ASSERT_TRUE(image.open(QIODevice::WriteOnly));
  image.close();
  EXPECT_FALSE(ProgramFolderTakesFiles(bin));
  EXPECT_NE(ProgramIniFolder(bin), bin);
  EXPECT_EQ(ProgramDataPath(bin, "KorvanGsm3_Main.bin"), image.fileName());

  EXPECT_FALSE(ProgramFolderTakesFiles(tree.filePath("missing")));
}
