// The rows of the operation panel's buttons. Every one memorises when CkMem
// is checked; the gamma controls and the menu's channel sets, which never
// do, are not among them.
#include "ops/operation_buttons.h"

#include "ops/hue_bands.h"
#include "ops/percent_bands.h"
#include "ops/rgb_cube.h"
#include "ops/tone.h"

namespace {

// Tables pair each button's control name, caption and hint with a routine and the integer its
// click passes. Every row's routine has the one signature of OperationButton::run, so those with
// other parameters go through small adapters. The groups at the end add titles and layout; their
// spans only refer to the tables above, whose static storage outlives them.
constexpr AfterOperation kUsual = AfterOperation::StatisticsAndMemorise;

// Turns the row's integer back into a ToneKind, so tone rows must store the enumerator's own
// value.
void RunTone(FrameHost& host, int32_t kind) { ToneOperation(host, ToneKind(kind)); }
// The unnamed argument only fits the signature; its row passes 0.
void RunHslGrey(FrameHost& host, int32_t) { HslGrey(host); }

constexpr OperationButton kRgbCube[] = {
    {"Spdn1", "1", "", RgbCubeQuantize, 1, kUsual},      {"Spdn2", "2", "", RgbCubeQuantize, 2, kUsual},
    {"Spdn9", "3", "", RgbCubeQuantize, 3, kUsual},      {"Spdn12", "4", "", RgbCubeQuantize, 4, kUsual},
    {"Spdn15", "5", "", RgbCubeQuantize, 5, kUsual},     {"Spdn24", "8", "", RgbCubeQuantize, 8, kUsual},
    {"Spdn48", "16", "", RgbCubeQuantize, 16, kUsual},   {"Spdn96", "32", "", RgbCubeQuantize, 32, kUsual},
};
// HueLevels looks up the argument, not the caption: "8a" passes 8 and "8b" passes 88. A value it
// does not know makes HueQuantize return without running a row.
constexpr OperationButton kHue[] = {
    {"SpeedButton26", "2", "", HueQuantize, 2, kUsual},
    {"SpeedButton27", "4", "", HueQuantize, 4, kUsual},
    {"SpeedButton28", "6", "", HueQuantize, 6, kUsual},
    {"SpeedButton29", "8a", "", HueQuantize, 8, kUsual},
    {"SpeedButton50", "8b", "", HueQuantize, HueVariant8b, kUsual},
    {"SpeedButton30", "10", "", HueQuantize, 10, kUsual},
    {"SpeedButton31", "12", "", HueQuantize, 12, kUsual},
    {"SpeedButton32", "24", "", HueQuantize, 24, kUsual},
    {"SpeedButton33", "36", "", HueQuantize, 36, kUsual},
    {"SpeedButton34", "72", "", HueQuantize, 72, kUsual},
};
// "25" runs 34 bands: the caption is the button's, the bands the operation's.
constexpr OperationButton kSaturation[] = {
    {"SpeedButton37", "2", "", SaturationQuantize, 2, kUsual},
    {"SpeedButton38", "4", "", SaturationQuantize, 4, kUsual},
    {"SpeedButton39", "5", "", SaturationQuantize, 5, kUsual},
    {"SpeedButton40", "10", "", SaturationQuantize, 10, kUsual},
    {"SpeedButton41", "20", "", SaturationQuantize, 20, kUsual},
    {"SpeedButton42", "25", "", SaturationQuantize, 34, kUsual},
};
constexpr OperationButton kLightness[] = {
    {"SpeedButton45", "2", "", LightnessQuantize, 2, kUsual},
    {"SpeedButton46", "4", "", LightnessQuantize, 4, kUsual},
    {"SpeedButton47", "5", "", LightnessQuantize, 5, kUsual},
    {"SpeedButton48", "10", "", LightnessQuantize, 10, kUsual},
    {"SpeedButton49", "20", "", LightnessQuantize, 20, kUsual},
    {"SpeedButton52", "34", "", LightnessQuantize, 34, kUsual},
};
constexpr OperationButton kGreys[] = {
    {"SpeedButton35", "Nhsl", " Noir & blanc HSL ", RunHslGrey, 0, kUsual},
    {"SpeedButton44", "Ny", " Noir et blanc RGB ", RunTone, int32_t(ToneKind::LumaGrey), kUsual},
    {"SpeedButton36", "Nég.", " Négatif ", RunTone, int32_t(ToneKind::Negative), kUsual},
};
// The two long captions take the smaller size to fit the column.
constexpr OperationButton kLightDark[] = {
    {"SpeedButton1", "Eclaircissement", "", RunTone, int32_t(ToneKind::Lighten), kUsual},
    {"SpeedButton2", "Obscurcissement", "", RunTone, int32_t(ToneKind::Darken), kUsual},
};
constexpr OperationButton kContrast[] = {
    {"SpeedButton6", "Contraste  +", "", RunTone, int32_t(ToneKind::ContrastUp), kUsual},
    {"SpeedButton7", "Contraste  -", "", RunTone, int32_t(ToneKind::ContrastDown), kUsual},
};

}  // namespace

// The header's extern declarations give these const arrays external linkage. Each reduction fills
// two button rows: 8 at 4 across, 10 at 5, and 6 at 3.
const std::array<OperationGroup, 4> ReductionGroups = {{
    {"nCubes RGB", 4, 9, 1, kRgbCube},
    {"nCubes H", 5, 9, 1, kHue},
    {"nCubes S", 3, 9, 1, kSaturation},
    {"nCubes L", 3, 9, 1, kLightness},
}};

// The null title puts lighten and darken straight below the greys, each as wide as the column.
const std::array<OperationGroup, 2> ToneGroups = {{
    {"Noirs et Blancs", 3, 9, 2, kGreys},
    {nullptr, 1, 8, 2, kLightDark},
}};

const std::array<OperationGroup, 1> ContrastGroups = {{
    {nullptr, 1, 9, 4, kContrast},
}};
