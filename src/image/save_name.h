// The name the save dialog proposes: the name of the picture last opened,
// without its last extension, then "-", the save counter and that extension
// with its dot ("Oiseau.jpg" and 2 give "Oiseau-2.jpg").
#pragma once

#include <cstdint>
#include <string>

std::string ProposedSaveName(const std::string& fileName, int32_t counter);
