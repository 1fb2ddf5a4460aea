// The fit of the picture area to an opened picture, and the names the save
// dialog proposes.
#include <gtest/gtest.h>

#include <string>

#include "image/picture_fit.h"
#include "image/save_name.h"

namespace {

struct FitCase {
  int32_t w, h;
  int32_t frameW, frameH;  // PaImg1
  int32_t areaW, areaH;    // W x H
};

TEST(FitPictureArea, EveryCase) {
  const FitCase cases[] = {
      // Large, wider than high: H = Round(h / (w / 650)).
      {1300, 976, 654, 492, 650, 488},
      {1300, 977, 654, 492, 650, 488},  // 488.5: ties go to the even neighbour
      {4000, 3000, 654, 492, 650, 488},  // 487.5 exactly
      {655, 400, 654, 401, 650, 397},
      {2000, 1, 654, 4, 650, 0},  // an empty picture area
      // Large, higher than wide: W = Round(w / (h / 650)).
      {976, 1300, 492, 654, 488, 650},
      {600, 1200, 329, 654, 325, 650},
      {1, 2000, 4, 654, 0, 650},
      // Small, wider than high: H = Round(h * (650 / w)).
      {654, 400, 654, 402, 650, 398},
      {400, 300, 654, 492, 650, 488},
      {260, 5, 654, 16, 650, 12},  // 12.5
      {260, 1, 654, 6, 650, 2},    // 2.5
      // Small, higher than wide: frame W = Round(654 * (w / h)), no border added back.
      {300, 600, 327, 654, 323, 650},
      {400, 654, 400, 654, 396, 650},
      {5, 600, 5, 654, 1, 650},
      {1, 600, 1, 654, 0, 650},  // a frame narrower than its border
      // Square: 650 x 650 in every case.
      {1, 1, 654, 654, 650, 650},
      {100, 100, 654, 654, 650, 650},
      {654, 654, 654, 654, 650, 650},
      {655, 655, 654, 654, 650, 650},
      {10000, 10000, 654, 654, 650, 650},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const FrameSize frame = FitPictureArea(c.w, c.h);
    EXPECT_EQ(frame.width, c.frameW);
    EXPECT_EQ(frame.height, c.frameH);
    EXPECT_EQ(AreaSide(frame.width), c.areaW);
    EXPECT_EQ(AreaSide(frame.height), c.areaH);
  }
}

struct NameCase {
  const char* file;
  int32_t counter;
  const char* proposed;
};

TEST(ProposedSaveName, NameDashCounterExtension) {
  const NameCase cases[] = {
      {"Oiseau.jpg", 2, "Oiseau-2.jpg"},
      {"Oiseau.jpg", 3, "Oiseau-3.jpg"},
      {"photo.jpg", 4, "photo-4.jpg"},
      {"IMG_0042.JPG", 2, "IMG_0042-2.JPG"},
      {"vacances.2023.été.jpeg", 7, "vacances.2023.été-7.jpeg"},  // only the last extension
      {"scan", 5, "scan-5"},                                      // no extension: none added
      {"photo.", 2, "photo-2."},
      {"Фото 1.jpg", 12, "Фото 1-12.jpg"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ProposedSaveName(c.file, c.counter), c.proposed);
  }
}

}  // namespace
