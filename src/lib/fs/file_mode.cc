#include "lib/fs/file_mode.h"

#include <sys/stat.h>

#include <string_view>

namespace tq::lib::fs {

std::string ModeString(FileMode mode) {
  constexpr std::string_view kTypes = "dalTLDpSugct?";
  std::string s;
  for (size_t i = 0; i < kTypes.size(); ++i) {
    if (mode & (1u << (31 - i))) s.push_back(kTypes[i]);
  }
  if (s.empty()) s.push_back('-');
  constexpr std::string_view kRwx = "rwxrwxrwx";
  for (size_t i = 0; i < kRwx.size(); ++i) s.push_back(mode & (1u << (8 - i)) ? kRwx[i] : '-');
  return s;
}

FileMode ModeFromStat(mode_t st_mode) {
  FileMode mode = st_mode & 0777;
  switch (st_mode & S_IFMT) {
    case S_IFBLK:
      mode |= kModeDevice;
      break;
    case S_IFCHR:
      mode |= kModeDevice | kModeCharDevice;
      break;
    case S_IFDIR:
      mode |= kModeDir;
      break;
    case S_IFIFO:
      mode |= kModeNamedPipe;
      break;
    case S_IFLNK:
      mode |= kModeSymlink;
      break;
    case S_IFSOCK:
      mode |= kModeSocket;
      break;
    default:
      break;
  }
  if (st_mode & S_ISGID) mode |= kModeSetgid;
  if (st_mode & S_ISUID) mode |= kModeSetuid;
  if (st_mode & S_ISVTX) mode |= kModeSticky;
  return mode;
}

mode_t ModeToSys(FileMode mode) {
  mode_t m = mode & kModePerm;
  if (mode & kModeSetuid) m |= S_ISUID;
  if (mode & kModeSetgid) m |= S_ISGID;
  if (mode & kModeSticky) m |= S_ISVTX;
  return m;
}

}  // namespace tq::lib::fs
