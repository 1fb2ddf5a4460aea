// The one fixed-point formatter for every real the program shows: "." as the
// separator whatever the locale, a fixed number of decimals, and no minus
// sign on a text whose digits are all zero ("0.00", never "-0.00").
#pragma once

#include <string>

std::string FixedText(double value, int decimals);
