// Folders for the tests of reading and saving: a fresh temporary folder, a
// tiny memory file system that fills up (a full disk), and a folder that
// cannot be written even by root (a read-only mount). Mounting needs root;
// where it is refused, Available() is false and the test skips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class MountedFolder {
 public:
  // A tmpfs of the given size; read-only when writable is false.
  MountedFolder(uint64_t bytes, bool writable);
  ~MountedFolder();
  MountedFolder(const MountedFolder&) = delete;
  MountedFolder& operator=(const MountedFolder&) = delete;
  bool Available() const { return mounted_; }
  const std::string& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // Mounts it read-only from now on, keeping what it holds.
  bool MakeReadOnly();

 private:
  ScratchDir dir_;
  bool mounted_ = false;
};

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);

// A test's input file, read whole. A file that is missing, unreadable or
// empty is a broken checkout, not a picture: the result is false with the
// path and the system's reason in problem, so the test fails saying so.
bool ReadFixture(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem);
