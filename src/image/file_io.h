// Files in and out of memory. A picture file is read whole before it is
// decoded, so its name never reaches the decoder; a saved file is written
// beside its final name and then renamed over it, so an existing file is
// either replaced whole or left as it was, and nothing partial stays behind;
// a file made read-only is refused, not replaced.
// Failures come back as a French message: the system's reason
// (image/system_errors.h) or our own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The decoder's whole budget (the file included) is 300 MB: a larger file
// could only be refused once read.
constexpr uint64_t MaxReadBytes = uint64_t(300) << 20;

// Bytes whose buffer is not cleared before the file is read into it.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using FileBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

// Looks at the first StartBytes of a file (fewer if it is shorter) and its
// size before the rest is read; false, with a message, refuses the file.
using StartCheck = std::function<bool(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error)>;
constexpr size_t StartBytes = 64 * 1024;

// What tells one version of a file from another: the same file (device and
// inode), of the same size, last written at the same moment.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Reads the file once, into a buffer of its size. path is the file name's
// own bytes, whatever their encoding. identity, when given, is the file's
// as it was read.
bool ReadWholeFile(const std::string& path, FileBytes& bytes, std::string& error,
                   uint64_t maxBytes = MaxReadBytes, const StartCheck& check = {},
                   FileIdentity* identity = nullptr);

// Reads a file already read once, if it is still that file: false with
// gone (no file by that name any more) or changed (a file that differs
// from identity) set, or with the system's message.
bool ReadSameFileAgain(const std::string& path, const FileIdentity& identity, FileBytes& bytes,
                       std::string& error, bool& gone, bool& changed);

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string& error);
