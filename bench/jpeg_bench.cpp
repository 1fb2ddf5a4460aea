// Opening photographs as the program does (read the file, decode, fit, show,
// capture) at 12 and 60 megapixels, and saving the 650 x 650 picture area.
// The open benchmarks also report the peak memory of one open above the
// program before it, from the kernel's high-water mark of the process.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "image/event_pump.h"
#include "image/file_io.h"
#include "image/picture_load.h"
#include "image/pixel.h"
#include "image/transfer.h"
#include "jpeg_maker.h"
#include "scratch_fs.h"

namespace {

ScratchDir& Folder() {
  static ScratchDir dir;
  return dir;
}

// A photograph of w x h at quality 90, written once to a file.
const std::string& PhotoFile(int w, int h) {
  static std::map<std::pair<int, int>, std::string> files;
  std::string& path = files[{w, h}];
  if (path.empty()) {
    path = Folder().File("photo-" + std::to_string(w) + "x" + std::to_string(h) + ".jpg");
    JpegRecipe recipe;
    recipe.quality = 90;
    WriteBytes(path, MakeJpeg(PhotoPicture(w, h), w, h, recipe));
  }
  return path;
}

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// Starts the high-water mark again from the present size.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// What OpenImage and the capture timer do, without the window.
bool OpenAndCapture(const std::string& path, std::vector<uint32_t>& shown) {
  FileBytes bytes;
  OpenedPicture picture;
  std::string error;
  if (!ReadWholeFile(path, bytes, error)) return false;
  if (!OpenJpegPicture(bytes.data(), bytes.size(), picture, error)) return false;
  bytes = {};
  const int32_t w = AreaSide(picture.frame.width), h = AreaSide(picture.frame.height);
  RenderPicture(View(picture.whole), View(picture.topLeft), true, shown.data(), MaxSide, w, h);
  NullPump pump;
  CaptureImage(shown.data(), MaxSide, w, h, pump);
  return true;
}

void BM_OpenPhotograph(benchmark::State& state) {
  const std::string& path = PhotoFile(int(state.range(0)), int(state.range(1)));
  std::vector<uint32_t> shown(size_t(MaxSide) * MaxSide);
  ResetPeak();
  const long idle = StatusKb("VmRSS:");
  if (!OpenAndCapture(path, shown)) state.SkipWithError("the photograph did not open");
  const long peak = StatusKb("VmHWM:");
  for (auto _ : state) {
    if (!OpenAndCapture(path, shown)) state.SkipWithError("the photograph did not open");
    benchmark::ClobberMemory();
  }
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  state.counters["file_MB"] = double(file.tellg()) / (1 << 20);
  state.counters["peak_MB_over_idle"] = double(peak - idle) / 1024;
}
BENCHMARK(BM_OpenPhotograph)
    ->Args({4000, 3000})
    ->Args({9504, 6336})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// SaveImage: encode the shown 650 x 650 and write it atomically, flushed.
void BM_Save650(benchmark::State& state) {
  const std::vector<uint32_t> shown = PhotoPicture(MaxSide, MaxSide);
  const std::string path = Folder().File("Oiseau-2.jpg");
  for (auto _ : state) {
    std::vector<uint8_t> jpeg;
    std::string error;
    if (!EncodeJpeg(shown.data(), MaxSide, MaxSide, MaxSide, jpeg, error) ||
        !WriteFileAtomically(path, jpeg.data(), jpeg.size(), error))
      state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_Save650)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Encode650(benchmark::State& state) {
  const std::vector<uint32_t> shown = PhotoPicture(MaxSide, MaxSide);
  for (auto _ : state) {
    std::vector<uint8_t> jpeg;
    std::string error;
    EncodeJpeg(shown.data(), MaxSide, MaxSide, MaxSide, jpeg, error);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_Encode650)->Unit(benchmark::kMillisecond);

}  // namespace
