/*
 * Finds the running executable's folder through /proc/self/exe, falling back to the current
 * directory when the link cannot be read, and looks for shipped files in that folder before the
 * data folder KORVAN_DATA_FROM_BIN places relative to it.
 */
#include "common/ProgramFiles.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

#ifndef KORVAN_DATA_FROM_BIN
#error "KORVAN_DATA_FROM_BIN: the data folder relative to the programs' folder, set by the build"
#endif

std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

std::string ProgramDataFolder(const std::string& programFolder) {
  return (fs::path(programFolder) / KORVAN_DATA_FROM_BIN).lexically_normal().string();
}

std::string ProgramDataFile(const std::string& programFolder, const std::string& name) {
  const fs::path local = fs::path(programFolder) / name;
  std::error_code ec;
  if (fs::is_regular_file(local, ec)) return local.string();
  const fs::path installed = fs::path(ProgramDataFolder(programFolder)) / name;
  if (fs::is_regular_file(installed, ec)) return installed.string();
  // When neither folder holds the file, the program-folder path comes back so the caller reports
  // it missing there.
  return local.string();
}

std::string ProgramDataFile(const std::string& name) { return ProgramDataFile(ProgramFolder(), name); }
