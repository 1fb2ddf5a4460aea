// The preset kernels, the tool's settings and the cell texts.
#include "filters/kernel.h"

#include <charconv>

#include "colour/fixed_text.h"

// Supplies convolution kernels from two sources, a constant table of presets and the texts of the
// edit cells. LoadKernel is where they meet: the preset index in KernelTool selects the 25 texts
// or a table entry, and the result lands in tool.kernel. List positions run one ahead of the
// table, because item 0 stands for the cells. Loading and stepping both read a cell through
// ParseCellInteger, so they accept the same texts. No state is kept here: the caller owns the
// KernelTool and passes it in.
const std::array<const char*, PresetCount + 1> PresetItems = {
    "  00  Création",       "  01  Repoussage",     "  02  Laplacien 2",   "  03  Sobel 4 H01",
    "  04  Sobel 4 H02",    "  05  Sobel 6 v1",     "  06  Bords V2",      "  07  Laplacien 4",
    "  08  Bords 1",        "  09  Gradient V2a",   "  10  Gradient H2a",  "  11  Sobel V1",
    "  12  Sobel H2",       "  13  Sobel V3",       "  14  Sobel V5",      "  15  Sobel V7 Nég.",
    "  16  Sobel 8 Cross",  "  17  Laplacien 1",    "  18  Laplacien 5",   "  19  laplacien  3",
    "  20  Gradient V1a",   "  21  Bords 3",        "  22  Gradient H5",   "  23  Passe-Haut 1",
    "  24  Passe-Haut 2",   "  25  Lissage fort",   "  26  Lissage moyen", "  27  Moyenne",
};

// One line per entry, its five rows from the top. Entry 2 has 1 at row 4,
// column 4 where its other neighbours have -1, and entry 5 has 8 there where
// its column is 0: the two kernels are not symmetric, and they are kept so,
// because they are the presets the list offers and what a picture filtered
// with one of them looks like.
const std::array<ConvKernel, PresetCount> PresetKernels = {{
    {0, 0, 0, 0, 0, 0, -2, -1, 0, 0, 0, -1, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 8, -1, 0, 0, -1, -1, 1, 0, 0, 0, 0, 0, 0},
    {1, 4, 6, 4, 1, 2, 8, 12, 8, 2, 0, 0, 0, 0, 0, -2, -8, -12, -8, -2, -1, -4, -6, -4, -1},
    {1, 4, 6, 4, 1, 0, 0, 0, 0, 0, -2, -8, -12, -8, -2, 0, 0, 0, 0, 0, 1, 4, 6, 4, 1},
    {1, 0, -2, 0, 1, 4, 0, -8, 0, 4, 6, 0, -12, 0, 6, 4, 0, -8, 8, 4, 1, 0, -2, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, -2, 1, 0, 0, -2, 4, -2, 0, 0, 1, -2, 1, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, -4, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 0, -1, 1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, 2, 0, -2, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, -1, -2, -1, 0, 0, 0, 0, 0, 0},
    {1, 2, 0, -2, -1, 4, 8, 0, -8, -4, 6, 12, 0, -12, -6, 4, 8, 0, -8, -4, 1, 2, 0, -2, -1},
    {-1, -2, 0, 2, 1, -4, -8, 0, 8, 4, -6, -12, 0, 12, 6, -4, -8, 0, 8, 4, -1, -2, 0, 2, 1},
    {1, 2, 0, -2, -1, 4, 8, 0, -8, -4, 6, 12, 0, -12, -6, 4, 8, 0, -8, -4, 1, 2, 0, -2, -1},
    {-1, -2, 0, 2, 1, -2, -4, 0, 4, 2, 0, 0, 0, 0, 0, 2, 4, 0, -4, -2, 1, 2, 0, -2, -1},
    {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 4, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
    {2, 4, 4, 4, 2, 4, 0, -8, 0, 4, 4, -8, -24, -8, 4, 4, 0, -8, 0, 4, 2, 4, 4, 4, 2},
    {-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20, 6, -4, -3, 0, 6, 0, -3, -1, -3, -4, -3, -1},
    {0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, -2, 0, 0, 0, -1, -6, -1, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 5, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 0, -1, 0, 1, 1, -1, 5, -1, 1, 1, 0, -1, 0, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 4, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0},
}};

// The index returns to 0 while tool.kernel may still hold a preset, so the two can disagree until
// LoadKernel next reads the cells.
void ResetKernelTool(KernelTool& tool) {
  tool.presetIndex = 0;
  tool.amplitude = 1.0;
  tool.selectedCell = 1;
  tool.convLevel = ConvolutionLevel::AddedToPixel;
}

std::string AmplitudeItem(int32_t index) { return std::to_string(index - 30); }

// Uses the same offset as AmplitudeItem, and the two must change together: item 31 reads "1" and
// yields 1.0, the amplitude ResetKernelTool sets.
double AmplitudeFromIndex(int32_t index) { return double(index - 30); }

std::string FormatAmplitude(double amplitude) { return FixedText(amplitude, 1); }

// Counts characters without looking at their positions, so "-" and "5-" pass here although
// ParseCellInteger refuses them.
bool CheckCellText(std::string_view text) {
  if (text.empty()) return false;
  size_t minus = 0, digits = 0;
  for (const char ch : text) {
    if (ch == '-') ++minus;
    if (ch >= '0' && ch <= '9') ++digits;
  }
  // Any other character makes the counts fall short of the length: "12a" gives 0 + 2 against 3.
  return minus <= 1 && minus + digits == text.size();
}

std::optional<int32_t> ParseCellInteger(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a leading "-" but no "+", and refuses what does not fit.
  const size_t digitsFrom = (!text.empty() && text[0] == '-') ? 1 : 0;
  // Catches both the empty text (0 == 0) and a lone "-" (1 == 1), neither of which has a digit for
  // the loop below to test.
  if (text.size() == digitsFrom) return std::nullopt;
  for (size_t i = digitsFrom; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // A text of digits alone can still fail here: "2147483648" is out of range, while "-2147483648"
  // just fits.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

std::string InvalidIntegerMessage(std::string_view text) {
  std::string message;
  // 24 is the length of the fixed wording, one opening quote and the 23 characters after the text,
  // so the appends need no further allocation.
  message.reserve(text.size() + 24);
  message += '"';
  message += text;
  message += "\" is an invalid integer";
  return message;
}

std::string RefusedCellLead(int32_t cell) {
  // The inverse of CellNumber: cell 8 gives column 7 % 5 + 1 = 3 and row 7 / 5 + 1 = 2.
  const int32_t column = (cell - 1) % KernelSide + 1, row = (cell - 1) / KernelSide + 1;
  return "Coefficient refusé dans la case de la colonne " + std::to_string(column) + ", ligne " +
         std::to_string(row);
}

int32_t ReadKernelCells(const CellTexts& cells, ConvKernel& kernel) {
  for (int32_t n = 1; n <= KernelCells; ++n) {
    const std::optional<int32_t> value = ParseCellInteger(cells[n - 1]);
    // Cells are numbered from 1, which leaves 0 free to mean success.
    if (!value) return n;
    kernel[n - 1] = *value;
  }
  return 0;
}

LoadOutcome LoadKernel(KernelTool& tool, const CellTexts& cells, int32_t& badCell) {
  badCell = 0;
  const int32_t index = tool.presetIndex;
  // Clearing first is what gives an index past the table its zero kernel, since no later branch
  // writes one.
  if (index > 0) tool.kernel.fill(0);
  if (index == 0) {
    // The cells go straight into the tool's kernel. If cell 8 is bad, cells 1 to 7 already hold
    // new values and 8 to 25 the former ones, so after BadCell the kernel is a mixture.
    badCell = ReadKernelCells(cells, tool.kernel);
    return badCell ? LoadOutcome::BadCell : LoadOutcome::FromCells;
  }
  if (index >= 1 && index <= PresetCount) {
    tool.kernel = PresetKernels[index - 1];
    return LoadOutcome::Preset;
  }
  // Past the table the kernel is zeros (and shown so); without a selection it stays.
  return index > 0 ? LoadOutcome::Preset : LoadOutcome::Kept;
}

std::optional<std::string> StepCellText(std::string_view text, int32_t direction) {
  const std::optional<int32_t> value = ParseCellInteger(text);
  if (!value) return std::nullopt;
  // The cast must be on the operand: adding 1 to 2147483647 in 32 bits would be undefined
  // behaviour before any widening of the result.
  return std::to_string(int64_t(*value) + direction);
}
