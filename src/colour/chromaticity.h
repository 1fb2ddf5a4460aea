// Chromaticity diagrams: every RGB triple through one fixed matrix to XYZ,
// reduced to (x, y) and plotted at that place in its own colour, over a white
// surface with 36 boxes marking the spectral locus. The plot works on raw
// byte values (no gamma decoding) and on a surface of Wd x Hd words, one
// column and one row less than the picture:
//
//   X = (M[X][R] R + M[X][G] G) + M[X][B] B, and likewise Y, Z
//   x = X / ((X + Y) + Z), y = Y / ((X + Y) + Z), both 0 for black
//   pixel (round(Wd x 1.14) + 48, Hd - round(Hd y 1.14) - 10)
//   locus box around (round(750 x) + 40, Hd - round(750 y) - 10)
//
// Planes G = 0 .. 255 outer, then B, then R: a later triple overwrites an
// earlier one at the same pixel, so each pixel shows the last triple of its
// chromaticity (largest G, then B, then R). Rounding is to nearest, ties even.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "colour/cpu_form.h"
#include "colour/crew.h"

struct ChromaticityKind {
  const char* menuItem;
  const char* title;
  double m[3][3];  // rows X, Y, Z; columns R, G, B
};

// Kinds 1, 2, 3 are entries 0, 1, 2. Kind 1's Y row starts 0.17696 where the
// CIE's own matrix has 0.17697: the diagram is defined, and checked, pixel
// for pixel with that figure, and the difference moves a few colours by a
// pixel. Kind 2's title keeps its trailing space, which sets how wide the
// title's white box is drawn.
inline constexpr ChromaticityKind ChromaticityKindTable[3] = {
    {"&CIE 1931", "CIE 1931", {{0.49, 0.31, 0.2}, {0.17696, 0.8124, 0.01063}, {0, 0.01, 0.99}}},
    {"C&IE sRGB D50", "CIE sRGB D50 ",
     {{0.4360747, 0.3850649, 0.1430804}, {0.2225045, 0.7168786, 0.0606169}, {0.0139322, 0.0971045, 0.7141733}}},
    {"CI&E sRGB D65", "CIE sRGB D65",
     {{0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.072175}, {0.0193339, 0.119192, 0.9503041}}},
};

struct LocusPoint {
  double x, y;
};

// The CIE 1931 observer's locus from the violet end through green to red.
inline constexpr LocusPoint SpectralLocusTable[36] = {
    {0.1738, 0.00492},   {0.17334, 0.0048},  {0.17258, 0.0048},  {0.17141, 0.0051},  {0.16888, 0.0069},
    {0.16441, 0.01086},  {0.15664, 0.01771}, {0.14396, 0.0297},  {0.12412, 0.0578},  {0.1096, 0.08684},
    {0.09129, 0.1327},   {0.06871, 0.20072}, {0.04539, 0.29498}, {0.02346, 0.4127},  {0.00817, 0.53842},
    {0.00386, 0.65482},  {0.01387, 0.75019}, {0.0743, 0.8338},   {0.15472, 0.80586}, {0.22962, 0.75433},
    {0.3016, 0.69231},   {0.3731, 0.62445},  {0.44406, 0.55472}, {0.51249, 0.48659}, {0.57515, 0.42423},
    {0.62704, 0.37249},  {0.66576, 0.33401}, {0.69151, 0.30834}, {0.70792, 0.29203}, {0.71903, 0.28094},
    {0.72599, 0.27401},  {0.72997, 0.27003}, {0.73199, 0.26801}, {0.73342, 0.26658}, {0.73439, 0.26561},
    {0.73769, 0.26531},
};

// Where the triple lands, or false when its pixel lies outside the surface;
// the literal formula, one triple at a time.
bool ChromaticityPixel(int32_t kind, int32_t r, int32_t g, int32_t b, int32_t wd, int32_t hd, int32_t& px,
                       int32_t& py);

// The 36 boxes of 4 x 4 pixels, black outline and white inside, clipped to
// the surface. Words are row-major, wd to a row.
void DrawSpectralLocus(uint32_t* words, int32_t wd, int32_t hd);

// Plots the 65,536 triples of plane G in their order, in the form the run
// dispatches to, or in a given one (capped by the processor's); every form
// plots the same pixels.
void PlotChromaticityPlane(int32_t kind, int32_t g, uint32_t* words, int32_t wd, int32_t hd);
void PlotChromaticityPlane(int32_t kind, int32_t g, uint32_t* words, int32_t wd, int32_t hd, CpuForm form);

// Planes 0 .. 255 shared among threads, with the pixels of the single loop.
// The threads start at once and go through the planes in slices, each at
// its own pace; WaitForPlane(g) returns once plane G is plotted, and
// Finish(planes, words) writes into the caller's surface what the single
// loop leaves after planes 0 .. planes - 1 (all 256, or fewer when the plot
// was stopped). The caller's surface is read and written only by Finish, so
// it may be drawn while the threads plot. For an unknown kind or an empty
// surface nothing runs.
class SharedPlanes {
 public:
  SharedPlanes(int32_t kind, int32_t wd, int32_t hd, int32_t threads);
  ~SharedPlanes();
  SharedPlanes(const SharedPlanes&) = delete;
  SharedPlanes& operator=(const SharedPlanes&) = delete;

  void WaitForPlane(int32_t g);
  void Finish(int32_t planes, uint32_t* words);

 private:
  static constexpr int32_t kSlicesPerPlane = 4;
  static constexpr size_t kBandWords = 16384;
  enum : int32_t { kMergeWaiting, kMergeGo, kMergeCancelled };
  void MergeBands();
  void Stop();

  int32_t kind_, wd_, hd_, threads_;
  int32_t bands_ = 0;
  std::vector<std::vector<uint32_t>*> keys_;
  std::vector<WaitCounter> planeSlices_;  // slices of each plane plotted
  alignas(64) std::atomic<int32_t> nextSlice_{0};
  alignas(64) WaitCounter cleared_;  // threads whose surface is cleared
  alignas(64) WaitCounter merge_;    // kMergeWaiting, then kMergeGo or kMergeCancelled
  uint32_t* mergeInto_ = nullptr;
  alignas(64) std::atomic<int32_t> nextBand_{0};
  alignas(64) WaitCounter bandsDone_;
  std::atomic<bool> cancel_{false};
  CrewRun workers_;
};

// How many threads a diagram takes: the crew's size.
int32_t DiagramThreads();
