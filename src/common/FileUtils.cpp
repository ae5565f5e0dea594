#include "common/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string SysError() { return std::strerror(errno); }

}  // namespace

bool ReadFileBytes(const std::string& fileName, TByteArray& data, std::string* error) {
  data.clear();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    SetError(error, SysError());
    return false;
  }
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    data.clear();
    SetError(error, "read error");
    return false;
  }
  return true;
}

bool SaveFileAtomic(const std::string& fileName, const TByteArray& data, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path target(fileName);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    SetError(error, SysError());
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // mkstemp creates 0600; a saved file gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (ok) ok = ::fchmod(fd, 0666 & ~mask) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (!ok) SetError(error, SysError());
  if (::close(fd) != 0 && ok) {
    SetError(error, SysError());
    ok = false;
  }
  if (ok && ::rename(pattern.c_str(), fileName.c_str()) != 0) {
    SetError(error, SysError());
    ok = false;
  }
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}
