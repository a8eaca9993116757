// Go's os.FileMode: permission bits plus type and special bits, and its
// ten-character text ("drwxr-xr-x").
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tq::lib::fs {

using FileMode = uint32_t;

inline constexpr FileMode kModeDir = 1u << 31;
inline constexpr FileMode kModeAppend = 1u << 30;
inline constexpr FileMode kModeExclusive = 1u << 29;
inline constexpr FileMode kModeTemporary = 1u << 28;
inline constexpr FileMode kModeSymlink = 1u << 27;
inline constexpr FileMode kModeDevice = 1u << 26;
inline constexpr FileMode kModeNamedPipe = 1u << 25;
inline constexpr FileMode kModeSocket = 1u << 24;
inline constexpr FileMode kModeSetuid = 1u << 23;
inline constexpr FileMode kModeSetgid = 1u << 22;
inline constexpr FileMode kModeCharDevice = 1u << 21;
inline constexpr FileMode kModeSticky = 1u << 20;
inline constexpr FileMode kModeIrregular = 1u << 19;
inline constexpr FileMode kModeType = kModeDir | kModeSymlink | kModeNamedPipe | kModeSocket |
                                      kModeDevice | kModeCharDevice | kModeIrregular;
inline constexpr FileMode kModePerm = 0777;

// "-rw-r--r--", "drwxr-xr-x", "Lrwxrwxrwx", "Dcrw-rw-rw-", "urwxr-xr-x":
// one letter per set bit of "dalTLDpSugct?" ("-" when none), then rwx thrice.
std::string ModeString(FileMode mode);

// The FileMode of a stat(2) st_mode.
FileMode ModeFromStat(mode_t st_mode);

// The mode bits to give open(2), mkdir(2) and chmod(2) for `mode`.
mode_t ModeToSys(FileMode mode);

}  // namespace tq::lib::fs
