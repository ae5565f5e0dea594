#pragma once
// Firmware image files as korvan-cli describes them: version (from the image's
// version block), size, and the kind of program the size allows. The version
// block names no kind, so a bootloader and a main program are told apart by
// size: swapped --main and --boot would otherwise install the main program as
// the bootloader.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "workflows/UpdaterIni.h"

enum class TCliImageKind { Boot, Main };

// The largest bootloader image; every main program is larger.
constexpr qint64 cliBootImageMaxSize = 32 * 1024;

struct TCliImage {
  QString File;
  qint64 Size = -1;  // -1: not a readable file
  QString Version;   // empty: no version block
};

// Reads File; a missing file or one without a version block is no error here
// (and none for the error log): the caller explains it.
TCliImage CliReadImage(const QString& file);
TCliImageKind CliImageKindBySize(qint64 size);
QString CliImageKindName(TCliImageKind kind);
// Prints why Image cannot be used at all (missing, not a file, no version
// block), with the product's message naming DefaultName; false when it can.
bool CliExplainUnusableImage(const TCliImage& image, const QString& defaultName);
// "версия 3.1.0.9, 70000 байт, по размеру основная программа"
QString CliImageSummary(const TCliImage& image);
QJsonObject CliImageJson(const TCliImage& image);
// Why Image cannot be of Kind (empty when it can).
QString CliImageKindMismatch(const TCliImage& image, TCliImageKind kind);

// The images of an update as given, checked before anything goes to the
// device: each must carry a version, and its size must fit the kind of program
// it is given as.
struct TCliUpdateImages {
  TCliImage Main, Boot;
};

// Says what each image is (through Say), explains what is wrong on standard
// error; nothing when the images may be installed, else the exit code.
// Force installs images whose size does not fit their kind, with a warning.
std::optional<int> CliCheckUpdateImages(const TCliUpdateImages& images, bool force,
                                        const std::function<void(const QString&)>& say);

// What the updater's workflow reads from its INI, for the images given on the
// command line: the images' folder as the program's, and LogFile (empty: no
// protocol log).
TUpdaterIni CliUpdaterIni(const QString& mainFile, const QString& bootFile, const QString& logFile);
