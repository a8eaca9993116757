#include "lib/fs/copy_file.h"

#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"

namespace tq::lib::fs {

Error CopyFile(FileSystem& fs, const std::string& src, const std::string& dst) {
  Result<FileInfo> src_info = fs.Stat(src);
  if (!src_info.ok()) return src_info.error();
  if (!src_info->IsRegular()) {
    return errors::Errorf("CopyFile: non-regular source file %s (%q)", src_info->name,
                          ModeString(src_info->mode));
  }
  Result<FileInfo> dst_info = fs.Stat(dst);
  if (!dst_info.ok()) {
    if (errors::Is(dst_info.error(), errors::ErrNotExist())) return CopyFileContents(fs, src, dst);
    return dst_info.error();
  }
  if (!dst_info->IsRegular()) {
    return errors::Errorf("CopyFile: non-regular destination file %s (%q)", dst_info->name,
                          ModeString(dst_info->mode));
  }
  if (SameFile(*src_info, *dst_info)) return {};
  return CopyFileContents(fs, src, dst);
}

Error CopyFileContents(FileSystem& fs, const std::string& src, const std::string& dst) {
  Result<std::unique_ptr<File>> in = fs.Open(src);
  if (!in.ok()) return in.error();
  Result<FileInfo> info = (*in)->Stat();
  if (!info.ok()) return info.error();
  Result<std::unique_ptr<File>> out =
      fs.OpenFile(dst, O_RDWR | O_CREAT | O_TRUNC, info->mode & kModePerm);
  if (!out.ok()) return out.error();
  Error err;
  char buf[64 * 1024];
  while (!err) {
    Result<size_t> n = (*in)->Read(buf);
    if (!n.ok()) {
      err = n.error();
      break;
    }
    if (*n == 0) break;
    err = (*out)->Write(std::string_view(buf, *n));
  }
  if (!err) err = (*out)->Sync();
  Error close_err = (*out)->Close();
  if (!err) err = close_err;
  (*in)->Close();  // a failure to close the source changes nothing
  return err;
}

}  // namespace tq::lib::fs
