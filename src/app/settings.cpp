// A small INI reader and writer for the one key the program keeps.
#include "app/settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <fcntl.h>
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
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // The real file is a dozen bytes; a huge one is not ours and is read no further.
  constexpr std::streamsize kMaxBytes = 64 * 1024;
  std::string text(kMaxBytes, '\0');
  file.read(text.data(), kMaxBytes);
  text.resize(static_cast<size_t>(file.gcount()));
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
  const std::string text = std::string("[Init]\nAide=") + (checked ? "1" : "0") + "\n";
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}
