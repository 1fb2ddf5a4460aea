// The file state kept for the whole run: the name of the picture last opened,
// the folders the dialogs start in, and the number of the next proposed save.
#pragma once

#include <cstdint>
#include <string>

struct FileState {
  std::string currentFileName = "Oiseau.jpg";
  std::string openFolder;  // always ends with a path separator
  std::string saveFolder;
  int32_t saveCounter = 2;
};
