// The proposal is built on the bare name; a name without a dot gets no extension.
#include "image/save_name.h"

std::string ProposedSaveName(const std::string& fileName, int32_t counter) {
  const size_t dot = fileName.rfind('.');
  const size_t stemEnd = dot == std::string::npos ? fileName.size() : dot;
  return fileName.substr(0, stemEnd) + "-" + std::to_string(counter) + fileName.substr(stemEnd);
}
