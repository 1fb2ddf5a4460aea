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

namespace {

bool Fail(std::string& error, int code) {
  error = std::strerror(code);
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

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   uint64_t maxBytes) {
  // Non-blocking, so that a pipe given this name cannot hang the program.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return Fail(error, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Fail(error, errno);
  if (S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    error = "Not a regular file";
    return false;
  }
  if (uint64_t(st.st_size) > maxBytes) {
    error = "File too large: " + std::to_string(st.st_size) + " bytes (the limit is " +
            std::to_string(maxBytes >> 20) + " MB)";
    return false;
  }
  std::vector<uint8_t> data(size_t(st.st_size));
  size_t have = 0;
  for (;;) {
    if (have == data.size()) {
      // The file grew since fstat: read on, within the limit.
      if (data.size() >= maxBytes) {
        uint8_t probe;
        const ssize_t n = ::read(fd.get(), &probe, 1);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(error, errno);
        error = "File too large (the limit is " + std::to_string(maxBytes >> 20) + " MB)";
        return false;
      }
      data.resize(std::min<uint64_t>(maxBytes, data.size() + 65536));
    }
    const ssize_t n = ::read(fd.get(), data.data() + have, data.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(error, errno);
    }
    if (n == 0) break;
    have += size_t(n);
  }
  data.resize(have);
  bytes = std::move(data);
  return true;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
  const std::string target = FinalTarget(path);
  mode_t mode = NewFileMode();
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
    if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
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
