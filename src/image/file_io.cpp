// POSIX calls, each result checked: a short write is continued, a failed one
// ends the save; the data are flushed to the disk before the rename, so a
// crash never leaves an empty file under the chosen name.
#include "image/file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/system_errors.h"

namespace {

bool Fail(std::string& error, int code) {
  error = SystemErrorText(code);
  return false;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, with the result a full disk may only show here.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// A link is followed, so saving over it replaces the file it names.
std::string FinalTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string resolved(real);
      std::free(real);
      return resolved;
    }
  }
  return path;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}


// Reads until size bytes are in or the file ends (it may have shrunk since
// fstat); returns the count, or -1 with errno.
ssize_t ReadUpTo(int fd, uint8_t* data, size_t size) {
  size_t have = 0;
  while (have < size) {
    const ssize_t n = ::read(fd, data + have, size - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    have += size_t(n);
  }
  return ssize_t(have);
}

}  // namespace

bool ReadWholeFile(const std::string& path, FileBytes& bytes, std::string& error, uint64_t maxBytes,
                   const StartCheck& check, FileIdentity* identity) {
  // Non-blocking, so that a pipe given this name cannot hang the program.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return Fail(error, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Fail(error, errno);
  if (S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    error = "Pas un fichier ordinaire";
    return false;
  }
  const uint64_t size = uint64_t(st.st_size);
  if (identity)
    *identity = {uint64_t(st.st_dev), uint64_t(st.st_ino), size,
                 int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
  if (size > maxBytes) {
    error = "Fichier trop grand : " + std::to_string(size) + " octets (la limite est de " +
            std::to_string(maxBytes >> 20) + " Mo)";
    return false;
  }
  // What grows after fstat is not read: the file is taken as it was then.
  FileBytes data(size);
  const size_t start = std::min<size_t>(size, StartBytes);
  ssize_t have = ReadUpTo(fd.get(), data.data(), start);
  if (have < 0) return Fail(error, errno);
  if (check && !check(data.data(), size_t(have), size_t(have) < start ? uint64_t(have) : size, error))
    return false;
  if (size_t(have) == start && start < size) {
    const ssize_t rest = ReadUpTo(fd.get(), data.data() + start, size - start);
    if (rest < 0) return Fail(error, errno);
    have += rest;
  }
  data.resize(size_t(have));
  bytes = std::move(data);
  return true;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
  const std::string target = FinalTarget(path);
  mode_t mode = NewFileMode();
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
    if (S_ISREG(st.st_mode)) {
      // A file its owner made read-only stays as it is, as a write in place
      // would leave it, though the folder would let it be replaced.
      if (::access(target.c_str(), W_OK) != 0) return Fail(error, errno);
      if ((st.st_mode & 0222) == 0) return Fail(error, EACCES);
      mode = st.st_mode & 07777;
    }
  }
  const size_t slash = target.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                     ".quorvel-XXXXXX";
  Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return Fail(error, errno);
  // mkstemp makes the file private; a file system without modes (a memory
  // card) refuses the change, which is no reason to refuse the save.
  (void)::fchmod(fd.get(), mode);
  const bool written = WriteAll(fd.get(), data, size) && (::fsync(fd.get()) == 0 || errno == EINVAL);
  const int code = errno;
  if (fd.Close() != 0 || !written) {
    const int failure = written ? errno : code;
    ::unlink(temp.c_str());
    return Fail(error, failure);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int failure = errno;
    ::unlink(temp.c_str());
    return Fail(error, failure);
  }
  return true;
}

bool ReadSameFileAgain(const std::string& path, const FileIdentity& identity, FileBytes& bytes,
                       std::string& error, bool& gone, bool& changed) {
  gone = changed = false;
  struct stat before;
  if (::stat(path.c_str(), &before) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    gone = true;
    return false;
  }
  FileIdentity now;
  FileBytes data;
  if (!ReadWholeFile(path, data, error, MaxReadBytes, {}, &now)) return false;
  // A file written while it was read is caught too: its time moves.
  struct stat st;
  if (!(now == identity) || ::stat(path.c_str(), &st) != 0 || uint64_t(st.st_size) != identity.size ||
      int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec != identity.modifiedNs ||
      data.size() != identity.size) {
    changed = true;
    return false;
  }
  bytes = std::move(data);
  return true;
}
