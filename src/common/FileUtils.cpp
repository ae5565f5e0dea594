#include "common/FileUtils.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string SysError() { return std::strerror(errno); }

// The file a save really writes: symbolic links followed to their target,
// which need not exist yet. Empty when the chain does not end.
fs::path SaveTarget(const fs::path& fileName) {
  fs::path p = fileName;
  std::error_code ec;
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(p, ec)) return p;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return {};
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return {};
}

// Removes the temporary files that saves of ended processes left in Folder.
void RemoveStrayTemporaries(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t mark = name.find(saveTempMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos) continue;
    const size_t from = mark + std::strlen(saveTempMark);
    const size_t dot = name.find('.', from);
    if (dot == std::string::npos || dot == from) continue;
    const std::string digits = name.substr(from, dot - from);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) {
      std::error_code removeEc;
      if (it->is_regular_file(removeEc)) fs::remove(it->path(), removeEc);
    }
  }
}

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
  const fs::path target = SaveTarget(fs::path(fileName));
  if (target.empty()) {
    SetError(error, std::strerror(ELOOP));
    return false;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  // What the replaced file is: its mode and owners carry over to the new one.
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) {
      SetError(error, std::strerror(EISDIR));
      return false;
    }
    // Renaming over a file needs only the folder's permission; the file's own
    // says whether the user may change it. Even where the system would let the
    // user write anyway, a file that nobody may write stays as it is.
    if (::access(target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0) {
      SetError(error, std::strerror(EACCES));
      return false;
    }
  } else if (errno != ENOENT) {
    SetError(error, SysError());
    return false;
  }

  RemoveStrayTemporaries(folder);
  std::string tempName(".");
  tempName.append(target.filename().string()).append(saveTempMark).append(std::to_string(::getpid())).append(".XXXXXX");
  std::string pattern = (folder / tempName).string();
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
  if (ok && replacing) {
    // Owner and group first (changing them may clear set-id bits), then the
    // mode. Only a privileged user may give the file away: otherwise the new
    // file keeps this user as owner.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int given = ::fchown(fd, old.st_uid, old.st_gid);
    }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  } else if (ok) {
    // mkstemp creates 0600; a new file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0;
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (!ok) SetError(error, SysError());
  if (::close(fd) != 0 && ok) {
    SetError(error, SysError());
    ok = false;
  }
  if (ok && ::rename(pattern.c_str(), target.c_str()) != 0) {
    SetError(error, SysError());
    ok = false;
  }
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}
