// Scratch folders under the system's temporary folder, removed with their content.
#include "scratch_fs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/mount.h>

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
  // mkdtemp fills in the X's in place. If it fails, path_ stays empty, which the destructor and
  // MountedFolder take to mean that there is no folder.
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

MountedFolder::MountedFolder(uint64_t bytes, bool writable) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  mounted_ = !dir_.Path().empty() &&
             ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", writable ? 0 : MS_RDONLY, options.c_str()) == 0;
}

MountedFolder::~MountedFolder() {
  // The body runs before dir_ is destroyed, so the mount is gone before its folder is removed.
  // MNT_DETACH lets this succeed even while a file there is still open.
  if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
}

bool MountedFolder::MakeReadOnly() {
  return mounted_ &&
         ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ignored;
  // A folder that cannot be opened gives an empty list, just as an empty folder does.
  for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A missing file also gives an empty vector; ReadFixture reports that case instead.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ReadFixture(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot read test file " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    problem = "cannot read test file " + path + ": " + std::strerror(errno);
    return false;
  }
  // An empty file opens and reads without error, so it needs a check of its own.
  if (bytes.empty()) {
    problem = "test file " + path + " is empty";
    return false;
  }
  return true;
}
