/*
 * Each TTestLog points ErrLogFileName at its own empty file and puts the old name back when it
 * goes. Tests read the file with Text and count entries with Lines.
 */
#pragma once
// Points the error log at a fresh file for one test and reads it back.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/CommonUtils.h"

class TTestLog {
public:
  TTestLog() {
    // The pid separates processes, and the counter separates instances within one process.
    Path = (std::filesystem::temp_directory_path() /
            ("korvan-test-log-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()) + ".txt"))
               .string();
    std::filesystem::remove(Path);
    Saved = ErrLogFileName;
    // Instances nest only if they are destroyed in reverse order, because each one restores the
    // name it replaced.
    ErrLogFileName = Path;
  }
  ~TTestLog() {
    ErrLogFileName = Saved;
    std::filesystem::remove(Path);
  }
  std::string Text() const {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int Lines() const {
    const std::string t = Text();
    int n = 0;
    // Counts CR LF pairs, so a last line that lacks one is not counted.
    for (size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2)) ++n;
    return n;
  }
  std::string Path;

private:
  static int& Counter() {
    static int c = 0;
    return c;
  }
  std::string Saved;
};
