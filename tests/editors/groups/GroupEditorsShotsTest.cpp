// The picture of the window during a read (groupeditors_shots --window FILE
// --port PATH) is taken only once the read shows what the picture is for;
// a device that is missing or never sends the configuration leaves no
// picture, a line on stderr and a failed exit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "DevSimFixture.h"

namespace {

TEST(GroupEditorsShots, AReadThatShowsNoProgressLeavesNoPicture) {
  UseShortDeviceWaits();
  const struct {
    const char* Name;
    const char* Fault;  // null: nothing at the port
  } cases[] = {
      {"no device", nullptr},
      {"configuration never sent", "silent=DOWNLOAD_SETTINGS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TDevSim> sim;
    QTemporaryDir folder;
    QString port = QDir(folder.path()).filePath("no-device");
    if (c.Fault) {
      sim = std::make_unique<TDevSim>(QStringList{"--fault", c.Fault});
      ASSERT_TRUE(sim->Ready);
      port = sim->Link;
    }
    const QString picture = QDir(folder.path()).filePath("window.png");
    QProcess shots;
    shots.start(QStringLiteral(KORVAN_BIN_DIR "/groupeditors_shots"), {"--window", picture, "--port", port});
    ASSERT_TRUE(shots.waitForFinished(60000));
    EXPECT_EQ(shots.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(shots.exitCode(), 0);
    EXPECT_TRUE(shots.readAllStandardError().contains("Снимок не записан")) << "no reason on stderr";
    EXPECT_FALSE(QFile::exists(picture));
  }
}

}  // namespace
