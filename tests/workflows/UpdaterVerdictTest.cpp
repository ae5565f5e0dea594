/*
 * Pins down the decision UpdaterVerdict makes from a TUpdaterVersions record: whether anything
 * changes, the icon, the info text, whether the bootloader must be updated, and whether the
 * progress is hidden. The first test builds a table of named cases with two helpers. One helper
 * fills the four version strings, and the other applies a further change such as FoundMode,
 * IsUpdating or UpdateDone. Each case is checked in turn, with its name attached to any failure.
 */
#include <gtest/gtest.h>

#include "workflows/UpdaterSession.h"
#include "workflows/UpdaterTexts.h"

namespace {

// The decisions the updater shows once it knows the device: versions in the
// device and in the images, in every state the window can be in.
TEST(UpdaterVerdict, TextAndIconFollowTheVersions) {
  // One expected outcome. Icon and Text are compared only when Changed is true, so the cases with
  // Changed false leave them at 0 and empty.
  struct TCase {
    const char* Name;
    TUpdaterVersions In;
    bool Changed;
    int Icon;
    QString Text;
    bool BootUpdateNeeded;
  };
  // The arguments are in this order: device bootloader, device main, image bootloader, image main.
  // Every other field keeps its default.
  auto v = [](QString devBoot, QString devMain, QString newBoot, QString newMain) {
    TUpdaterVersions r;
    r.DevBootVersion = devBoot;
    r.DevMainVersion = devMain;
    r.NewBootVersion = newBoot;
    r.NewMainVersion = newMain;
    return r;
  };
  // Takes the record by value, lets the lambda edit that copy and returns it, so a table entry can
  // set flags without a named variable.
  auto with = [](TUpdaterVersions r, auto change) {
    change(r);
    return r;
  };
  const TCase cases[] = {
      {"device older", v("1.0.0.2", "1.0.0.2", "1.0.0.2", "1.0.0.3"), true, uiReady, UpdaterText::CanUpdate, false},
      {"device newer", v("1.0.0.2", "1.0.0.4", "1.0.0.2", "1.0.0.3"), true, uiCaution, UpdaterText::Downgrade, false},
      {"equal", v("1.0.0.2", "1.0.0.3", "1.0.0.2", "1.0.0.3"), true, uiCaution, UpdaterText::SameVersion, false},
      {"equal, bootloader older", v("1.0.0.1", "1.0.0.3", "1.0.0.2", "1.0.0.3"), true, uiReady,
       UpdaterText::CanUpdate, true},
      {"device version unreadable", v("1.0.0.2", "1.0", "1.0.0.2", "1.0.0.3"), true, uiCaution,
       UpdaterText::DeviceVersionUnknown, false},
      {"file version unreadable", v("1.0.0.2", "1.0.0.2", "1.0.0.2", "1.0"), true, uiCaution,
       UpdaterText::FileVersionUnknown, false},
      {"bootloader newer than the image", v("1.0.0.5", "1.0.0.2", "1.0.0.2", "1.0.0.3"), true, uiReady,
       UpdaterText::CanUpdate, false},
      {"no bootloader version", v("", "1.0.0.2", "1.0.0.2", "1.0.0.3"), true, uiFailure, UpdaterText::NoHardVersion,
       false},
      {"wrong hardware", v("1.4.0.14", "1.4.0.2", "1.4.0.2", "1.5.0.3"), true, uiWrongHardware,
       "Это обновление для Korvan GSM III с аппаратной версией 1.5. \rОбновление Korvan GSM III невозможно.", false},
      {"found in bootloader", with(v("1.0.0.1", "", "1.0.0.2", "1.0.0.3"), [](auto& r) { r.FoundMode = 2; }), true,
       uiReady, UpdaterText::CanUpdate, true},
      {"main version unknown", with(v("1.0.0.2", "", "1.0.0.2", "1.0.0.3"), [](auto& r) { r.FoundMode = 1; }), true,
       uiCaution, UpdaterText::DeviceVersionUnknown, false},
      {"updating", with(v("1.0.0.2", "1.0.0.2", "1.0.0.2", "1.0.0.3"), [](auto& r) { r.IsUpdating = true; }), false,
       0, "", false},
      {"done, new version running",
       with(v("1.0.0.2", "1.0.0.3", "1.0.0.2", "1.0.0.3"), [](auto& r) { r.UpdateDone = true; }), true, uiReady,
       UpdaterText::Updated, false},
      {"done, old version still running",
       with(v("1.0.0.2", "1.0.0.2", "1.0.0.2", "1.0.0.3"), [](auto& r) { r.UpdateDone = true; }), true, uiFailure,
       UpdaterText::Problems, false},
      {"done, no main version", with(v("1.0.0.2", "", "1.0.0.2", "1.0.0.3"), [](auto& r) { r.UpdateDone = true; }),
       false, 0, "", false},
  };
  for (const auto& c : cases) {
    const TUpdaterVerdict r = UpdaterVerdict(c.In);
    EXPECT_EQ(r.Changed, c.Changed) << c.Name;
    EXPECT_EQ(r.BootUpdateNeeded, c.BootUpdateNeeded) << c.Name;
    // BootUpdateNeeded is checked even for an unchanged verdict. Only the icon and the text are
    // skipped there.
    if (!c.Changed) continue;
    EXPECT_EQ(r.Icon, c.Icon) << c.Name;
    EXPECT_EQ(r.InfoText, c.Text) << c.Name;
  }
}

// Only DevBootVersion and NewMainVersion are set, so the device main version stays empty.
// HideProgress is expected to follow UpdateDone alone.
TEST(UpdaterVerdict, FinishedUpdateHidesTheProgress) {
  TUpdaterVersions done;
  done.DevBootVersion = "1.0.0.2";
  done.NewMainVersion = "1.0.0.3";
  done.UpdateDone = true;
  EXPECT_TRUE(UpdaterVerdict(done).HideProgress);
  done.UpdateDone = false;
  EXPECT_FALSE(UpdaterVerdict(done).HideProgress);
}

}  // namespace
