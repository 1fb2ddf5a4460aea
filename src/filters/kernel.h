// The convolution tool's data: the 5 x 5 kernel, the 27 preset kernels and
// the list that names them, the tool's settings, and the checks and steps of
// the 25 edit cells. Cell n = (r - 1) * 5 + c, c the column and r the row
// from 1; a kernel is stored in that reading order, laid over the image as
// shown (not mirrored).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int32_t KernelSide = 5;
constexpr int32_t KernelCells = 25;
constexpr int32_t PresetCount = 27;

// Coefficient (c, r) at index (r - 1) * 5 + (c - 1).
using ConvKernel = std::array<int32_t, KernelCells>;

constexpr int32_t CellNumber(int32_t c, int32_t r) { return (r - 1) * KernelSide + c; }

// The 28 items of CbMatrices, "  00  Création" first.
extern const std::array<const char*, PresetCount + 1> PresetItems;
// Entry k (1..27) of the preset table at index k - 1.
extern const std::array<ConvKernel, PresetCount> PresetKernels;

// ConvLevel, the two output rules of the convolution, chosen by the level
// buttons "1" and "2"; the values are the buttons' numbers.
enum class ConvolutionLevel : int32_t {
  AddedToPixel = 1,   // half the response, times the amplitude, added to the pixel's own byte
  ResponseAlone = 2,  // three times the response, times the amplitude, alone
};

// The tool's settings, kept for the whole run.
struct KernelTool {
  ConvKernel kernel{};        // ConvKernel, 25 zeros at start
  int32_t presetIndex = 0;    // PresetIndex; 0: from the cells, -1: no selection
  double amplitude = 1.0;     // Amplitude, never rounded
  ConvolutionLevel convLevel = ConvolutionLevel::AddedToPixel;  // ConvLevel
  int32_t selectedCell = 1;   // SelectedCell, 1..25
};

// What ResetControls puts back; the kernel itself is kept.
void ResetKernelTool(KernelTool& tool);

// The amplitude list ComboBox4: "-30" ... "30", "1" at start.
constexpr int32_t AmplitudeItems = 61;
constexpr int32_t AmplitudeDefaultIndex = 31;
std::string AmplitudeItem(int32_t index);
// The amplitude a selection gives: the item's own number, -31 for none.
double AmplitudeFromIndex(int32_t index);

// Amplitude as Edit4 shows it: one decimal, "." as separator.
std::string FormatAmplitude(double amplitude);

// The character check: not empty, at most one "-", nothing but "-" and digits.
bool CheckCellText(std::string_view text);
// A decimal integer with an optional leading "-", within 32 bits; nothing
// for a text the toolkit's integer parser refuses.
std::optional<int32_t> ParseCellInteger(std::string_view text);
// The error of a cell text that is no integer.
std::string InvalidIntegerMessage(std::string_view text);
// The French line that goes above it, naming the cell (1..25) by its column
// and row: "Coefficient refusé dans la case de la colonne 3, ligne 1".
std::string RefusedCellLead(int32_t cell);

// The 25 cell texts in reading order.
using CellTexts = std::array<std::string, KernelCells>;

// Parses the cells in order into the kernel. At the first bad text it stops
// and returns that cell's number (1..25); the cells before it are stored.
// 0 when every cell was read.
int32_t ReadKernelCells(const CellTexts& cells, ConvKernel& kernel);

enum class LoadOutcome {
  FromCells,   // PresetIndex 0, every cell read
  Preset,      // a preset loaded: the cells must show it
  Kept,        // no selection: the kernel is left as it was
  BadCell,     // a cell is no integer: nothing may be applied
};
// Sets the kernel from PresetIndex; badCell takes the failing cell's number.
LoadOutcome LoadKernel(KernelTool& tool, const CellTexts& cells, int32_t& badCell);

// The text of a cell stepped by +1 or -1, or nothing when the cell's text is
// no integer (the step then fails as the read does). The sum is formed in 64
// bits, so the largest value steps to a text that a later read refuses.
std::optional<std::string> StepCellText(std::string_view text, int32_t direction);
