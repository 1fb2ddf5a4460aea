// The fixed colorimetric tables: the four reference whites, the fourteen RGB
// working spaces with their RGB -> XYZ matrix M and their XYZ -> RGB matrix
// Inv, and the five ways of linearising an 8-bit channel.
//
// Each table is constant data with exactly the digits the converter shows.
// The row index of WorkingSpaceTable is the item index of the converter's
// space list, that of GammaChoiceTable the item index of its gamma list.
// Inv is only shown; no conversion uses it.
#pragma once

#include <cstdint>

// A reference white by its chromaticity.
struct Illuminant {
  double x, y;
};

inline constexpr Illuminant IlluminantC{0.310063, 0.31616};
inline constexpr Illuminant IlluminantD50{0.34567, 0.3585};
inline constexpr Illuminant IlluminantD65{0.312713, 0.329016};
inline constexpr Illuminant IlluminantE{0.33333, 0.33333};

struct WorkingSpace {
  const char* name;
  Illuminant white;
  double m[3][3];    // rows X, Y, Z; columns R, G, B
  double inv[3][3];  // rows R, G, B; columns X, Y, Z
};

inline constexpr int32_t WorkingSpaceCount = 14;
inline constexpr int32_t SrgbD65Space = 13;

// "Bruce RGB D65", Inv row B, keeps 1.0132541, the inverse of its M rounded to
// seven digits like every other entry (1.01325 would leave M x Inv off the
// identity by 4e-6).
inline constexpr WorkingSpace WorkingSpaceTable[WorkingSpaceCount] = {
    {"Adobe RGB 1998 D65", IlluminantD65,
     {{0.5767309, 0.185554, 0.1881852}, {0.2973769, 0.6273491, 0.0752741}, {0.0270343, 0.0706872, 0.9911085}},
     {{2.041369, -0.5649464, -0.3446944}, {-0.969266, 1.8760108, 0.041556}, {0.0134474, -0.1183897, 1.0154096}}},
    {"Best RGB D50", IlluminantD50,
     {{0.6326696, 0.2045558, 0.1269946}, {0.2284569, 0.7373523, 0.0341908}, {0, 0.0095142, 0.8156958}},
     {{1.7552599, -0.4836786, -0.253}, {-0.5441336, 1.5068789, 0.0215528}, {0.0063467, -0.0175761, 1.2256959}}},
    {"Beta RGB D50", IlluminantD50,
     {{0.6712537, 0.1745834, 0.1183829}, {0.3032726, 0.6637861, 0.0329413}, {0, 0.040701, 0.784509}},
     {{1.683227, -0.4282363, -0.2360185}, {-0.7710229, 1.7065571, 0.04469}, {0.0400013, -0.0885376, 1.272364}}},
    {"Bruce RGB D65", IlluminantD65,
     {{0.4674162, 0.2944512, 0.1886026}, {0.2410115, 0.6835475, 0.075441}, {0.0219101, 0.0736128, 0.9933071}},
     {{2.7454669, -1.1358136, -0.4350269}, {-0.969266, 1.8760108, 0.041556}, {0.0112723, -0.1139754, 1.0132541}}},
    {"CIE RGB E", IlluminantE,
     {{0.488718, 0.3106803, 0.2006017}, {0.1762044, 0.8129847, 0.0108109}, {0, 0.0102048, 0.9897952}},
     {{2.3706743, -0.9000405, -0.4706338}, {-0.513885, 1.4253036, 0.0885814}, {0.0052982, -0.0146949, 1.0093968}}},
    {"ColorMatch RGB D50", IlluminantD50,
     {{0.5093439, 0.3209071, 0.1339691}, {0.274884, 0.6581315, 0.0669845}, {0.0242545, 0.1087821, 0.6921735}},
     {{2.6422874, -1.223427, -0.3930143}, {-1.1119763, 2.0590183, 0.0159614}, {0.0821699, -0.2807254, 1.4559877}}},
    {"Don RGB 4 D50", IlluminantD50,
     {{0.6457711, 0.1933511, 0.1250978}, {0.2783496, 0.6879702, 0.0336802}, {0.0037113, 0.0179861, 0.8035125}},
     {{1.7603902, -0.4881198, -0.2536126}, {-0.7126288, 1.6527432, 0.0416715}, {0.0078207, -0.0347411, 1.2447743}}},
    {"ECI RGB v2 D50", IlluminantD50,
     {{0.6502043, 0.1780774, 0.1359384}, {0.3202499, 0.6020711, 0.0776791}, {0, 0.067839, 0.757371}},
     {{1.7827618, -0.4969847, -0.2690101}, {-0.9593623, 1.9477962, -0.0275807}, {0.0859317, -0.1744674, 1.3228273}}},
    {"Ekta Space PS5 D50", IlluminantD50,
     {{0.5938914, 0.2729801, 0.0973485}, {0.2606286, 0.7349465, 0.0044249}, {0, 0.0419969, 0.7832131}},
     {{2.0043819, -0.7304844, -0.2450052}, {-0.7110285, 1.6202126, 0.0792227}, {0.0381263, -0.086878, 1.2725438}}},
    {"NTSC RGB C", IlluminantC,
     {{0.6068909, 0.1735011, 0.200348}, {0.2989164, 0.586599, 0.1144845}, {0, 0.0660957, 1.1162243}},
     {{1.9099961, -0.5324542, -0.2882091}, {-0.9846663, 1.999171, -0.0283082}, {0.0583056, -0.1183781, 0.8975535}}},
    {"PAL/SECAM RGB D65", IlluminantD65,
     {{0.430619, 0.3415419, 0.1783091}, {0.2220379, 0.7066384, 0.0713236}, {0.0201853, 0.1295504, 0.9390944}},
     {{3.0628971, -1.3931791, -0.4757517}, {-0.969266, 1.8760108, 0.041556}, {0.0678775, -0.2288548, 1.069349}}},
    {"ProPhoto RGB D50", IlluminantD50,
     {{0.7976749, 0.1351917, 0.0313534}, {0.2880402, 0.7118741, 0.0000857}, {0, 0, 0.82521}},
     {{1.3459433, -0.2556075, -0.0511118}, {-0.5445989, 1.5081673, 0.0205351}, {0, 0, 1.2118128}}},
    {"SMPTE-C RGB D65", IlluminantD65,
     {{0.3935891, 0.3652497, 0.1916313}, {0.2124132, 0.7010437, 0.0865432}, {0.0187423, 0.1119313, 0.9581563}},
     {{3.505396, -1.7394894, -0.543964}, {-1.0690722, 1.9778245, 0.0351722}, {0.05632, -0.1970226, 1.0502026}}},
    {"sRGB D65", IlluminantD65,
     {{0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.072175}, {0.0193339, 0.119192, 0.9503041}},
     {{3.2404542, -1.5371385, -0.4985314}, {-0.969266, 1.8760108, 0.041556}, {0.0556434, -0.2040259, 1.0572252}}},
};

// How a channel v in 0..1 is linearised: the sRGB decoding curve, or v raised
// to a fixed exponent.
struct GammaChoice {
  const char* text;
  bool srgbCurve;
  double exponent;  // when not the sRGB curve
};

inline constexpr int32_t GammaChoiceCount = 5;

inline constexpr GammaChoice GammaChoiceTable[GammaChoiceCount] = {
    {"sRGB", true, 0.0}, {"2.2", false, 2.2}, {"2.0", false, 2.0}, {"1.8", false, 1.8}, {"1", false, 1.0},
};
