// The gamma list and its "+" and "-" buttons, as indices and gammas. Entry 0
// is 0.05 and entry i is i / 10 up to 5.0; the empty last entry stands for
// 5.1 and no selection (-1) for -0.1. The buttons step the gamma i / 10 by
// 0.1 and apply the stepped value itself, not the entry's own text.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr const char* GammaListItems[] = {
    "0.05", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9",
    "1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9",
    "2.0", "2.1", "2.2", "2.3", "2.4", "2.5", "2.6", "2.7", "2.8", "2.9",
    "3.0", "3.1", "3.2", "3.3", "3.4", "3.5", "3.6", "3.7", "3.8", "3.9",
    "4.0", "4.1", "4.2", "4.3", "4.4", "4.5", "4.6", "4.7", "4.8", "4.9",
    "5.0", "",
};

constexpr int32_t GammaDefaultIndex = 10;  // "1.0"

double GammaFromIndex(int32_t index);

// What a button does: select index, then apply gamma.
struct GammaStep {
  int32_t index;
  double gamma;
};

// "+" and "-" from the selected index; nothing at the ends of the list.
std::optional<GammaStep> GammaStepUp(int32_t index);
std::optional<GammaStep> GammaStepDown(int32_t index);
