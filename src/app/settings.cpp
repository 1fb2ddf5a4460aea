// A small INI reader and writer for the one key the program keeps.
#include "app/settings.h"

#include "image/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

}  // namespace

bool ReadAideSetting(const std::string& path) {
  // Only a regular file is read: a pipe of this name would block the start,
  // a device never end. Non-blocking, so that opening a pipe returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The real file is a dozen bytes; a huge one is not ours and is read no further.
  constexpr size_t kMaxBytes = 64 * 1024;
  std::string text(kMaxBytes, '\0');
  size_t have = 0;
  while (have < kMaxBytes) {
    const ssize_t n = ::read(fd, text.data() + have, kMaxBytes - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += size_t(n);
  }
  ::close(fd);
  text.resize(have);
  // A file saved by a Windows editor starts with UTF-8's byte-order mark.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      section = close == std::string::npos ? std::string{} : Trim(line.substr(1, close - 1));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || section != "Init") continue;
    if (Trim(line.substr(0, eq)) != "Aide") continue;
    const std::string value = Trim(line.substr(eq + 1));
    return !value.empty() && value[0] == '1';
  }
  return false;
}

bool WriteAideSetting(const std::string& path, bool checked) {
  // Through the pictures' own writer: a temporary of a name of its own,
  // every byte written (a short write is carried on), synced, then renamed
  // over the old file, so that a crash leaves the old setting or the new.
  const std::string text = std::string("[Init]\nAide=") + (checked ? "1" : "0") + "\n";
  std::string error;
  return WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}
