// The gamma list's indices and the stepping buttons.
#include "ops/gamma_list.h"

#include "colour/round.h"

double GammaFromIndex(int32_t index) { return index == 0 ? 0.05 : index / 10.0; }

std::optional<GammaStep> GammaStepUp(int32_t index) {
  const double g = index / 10.0;
  if (g >= 5.0) return std::nullopt;
  // From no selection the step lands on "0.05": apply that entry's gamma,
  // not the gamma 0 the step reaches, which would turn the image black
  // under a list reading "0.05".
  if (index < 0) return GammaStep{0, GammaFromIndex(0)};
  const double up = g + 0.1;
  return GammaStep{Round(up * 10.0), up};
}

std::optional<GammaStep> GammaStepDown(int32_t index) {
  const double g = index / 10.0;
  if (g <= 0) return std::nullopt;
  if (g == 0.1) return GammaStep{0, GammaFromIndex(0)};
  const double down = g - 0.1;
  return GammaStep{Round(down * 10.0), down};
}
