// The converter's working space, kept for the whole run whether or not the
// converter window was ever shown: it is also the reference white of the
// pixel inspector's L*a*b* values. It starts at "sRGB D65".
#pragma once

#include <cstdint>

int32_t SelectedWorkingSpace();
// An index outside the working-space table is ignored.
void SetSelectedWorkingSpace(int32_t space);
