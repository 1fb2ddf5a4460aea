/*
 * Formats with to_chars, then drops the minus that rounding leaves: -0.001 at two decimals gives
 * "0.00".
 */
#include "colour/fixed_text.h"

#include <charconv>

std::string FixedText(double value, int decimals) {
  // The largest double has 309 whole digits; text that does not fit returns empty.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return {};
  std::string s(text, result.ptr);
  if (!s.empty() && s.front() == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  return s;
}
