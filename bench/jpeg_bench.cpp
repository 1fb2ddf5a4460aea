// Opening photographs as the program does (read the file, decode, fit, show,
// capture) at 12 and 60 megapixels, hostile files (refused, and the worst
// the limits accept), and saving the 650 x 650 picture area.
// The open benchmarks also report the peak memory of one open above the
// program before it, from the kernel's high-water mark of the process.
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "image/event_pump.h"
#include "image/file_io.h"
#include "image/jpeg_codec.h"
#include "image/picture_load.h"
#include "image/pixel.h"
#include "image/transfer.h"
#include "jpeg_maker.h"
#include "scratch_fs.h"

#include <malloc.h>
#include <unistd.h>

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

// Starts the high-water mark again from the present size, once the memory
// the files' making freed has gone back to the system.
void ResetPeak() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// What OpenImage and the capture timer do, without the window: the first
// bytes looked at, the file read, the shown (stretched) view decoded.
bool OpenAndCapture(const std::string& path, std::vector<uint32_t>& shown, std::string& error) {
  FileBytes bytes;
  OpenedPicture picture;
  const StartCheck check = [](const uint8_t* start, size_t have, uint64_t size, std::string& why) {
    return CheckJpegStart(start, have, size, why);
  };
  if (!ReadWholeFile(path, bytes, error, MaxReadBytes, check)) return false;
  if (!OpenJpegPicture(bytes.data(), bytes.size(), picture, error, {}, PictureViews::Stretched)) return false;
  bytes = {};
  const int32_t w = AreaSide(picture.frame.width), h = AreaSide(picture.frame.height);
  RenderPicture(View(picture.whole), View(picture.topLeft), true, shown.data(), MaxSide, w, h);
  NullPump pump;
  CaptureImage(shown.data(), MaxSide, w, h, pump);
  return true;
}

bool OpenAndCapture(const std::string& path, std::vector<uint32_t>& shown) {
  std::string error;
  return OpenAndCapture(path, shown, error);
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

// A phone photograph stored sideways (EXIF orientation 6, 8), upside down
// (3) or mirrored (4, 7), against the same file stored upright (1) in the
// same run: the shown view is one scaled decode, turned afterwards.
void BM_OpenTurnedPhotograph(benchmark::State& state) {
  const int w = int(state.range(1)), h = int(state.range(2));
  const auto orientation = uint16_t(state.range(0));
  const std::string path = Folder().File("turned-" + std::to_string(w) + "x" + std::to_string(h) + "-" +
                                         std::to_string(orientation) + ".jpg");
  {
    std::ifstream source(PhotoFile(w, h), std::ios::binary);
    const std::vector<uint8_t> plain((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    WriteBytes(path, WithExifOrientation(plain, orientation));
  }
  std::vector<uint32_t> shown(size_t(MaxSide) * MaxSide);
  for (auto _ : state) {
    if (!OpenAndCapture(path, shown)) state.SkipWithError("the photograph did not open");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OpenTurnedPhotograph)
    ->ArgsProduct({{1, 3, 4, 6, 7}, {4000}, {3000}})
    ->ArgsProduct({{1, 3, 6}, {9504}, {6336}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
std::vector<uint8_t> Noise(int w, int h, bool progressive, bool arithmetic, int scans) {
  std::vector<uint32_t> pixels(size_t(w) * h);
  uint32_t seed = 7;
  for (uint32_t& p : pixels) p = (seed = seed * 1664525u + 1013904223u) >> 8;
  JpegRecipe recipe;
  recipe.quality = 100;
  recipe.subsample = false;
  recipe.progressive = progressive;
  recipe.arithmetic = arithmetic;
  recipe.scans = scans;
  return MakeJpeg(pixels, w, h, recipe);
}

// Files a hostile user would give: small files that declare huge pictures
// or many scans, a large file that is no JPEG, and the worst the limits
// still accept. Refused ones report the refusal's time.
struct HostileFile {
  const char* name;
  bool accepted;
  std::function<std::vector<uint8_t>()> bytes;  // empty: 200 MB of zeros
};

const HostileFile kHostile[] = {
    {"200 MB of zeros", false, {}},
    {"progressive arithmetic 16000 x 11000 declared", false, [] { return DeclaringSize(16000, 11000, 0, true); }},
    {"12000 x 12000 declared, 101 scans", false, [] { return DeclaringSize(12000, 12000, 101); }},
    {"9800 x 9800 declared, 100 scans (accepted)", true, [] { return DeclaringSize(9800, 9800, 100); }},
    {"9800 x 9800 declared, 100 arithmetic scans (accepted)", true,
     [] { return DeclaringSize(9800, 9800, 100, true); }},
    {"grey 12000 x 12000 declared, progressive arithmetic (accepted)", true,
     [] { return DeclaringSize(12000, 12000, 0, true, JpegColour::Grey); }},
    {"baseline 65500 x 4580 declared (accepted)", true, [] { return DeclaringSize(65500, 4580, 1); }},
    // The slowest walks of declared blocks the decode-time limit lets through, and one it refuses.
    {"arithmetic 4:2:0 14400 x 14400 declared (accepted)", true, [] { return DeclaringSize(14400, 14400, 1, true); }},
    {"arithmetic 4:4:4 10000 x 10000 declared (accepted)", true, [] {
       JpegRecipe r;
       r.arithmetic = true;
       r.subsample = false;
       return DeclaringSize(10000, 10000, r);
     }},
    {"arithmetic 4:2:0 17320 x 17320 declared", false, [] { return DeclaringSize(17320, 17320, 1, true); }},
    // The header lies past the first bytes: the file is read whole first.
    {"250 MB of APP15 segments, then 65500 x 65500 declared", false, [] {
       const std::vector<uint8_t> tail = DeclaringSize(65500, 65500, 1);
       std::vector<uint8_t> bytes(tail.begin(), tail.begin() + 2);  // SOI
       const size_t segments = (size_t(250) << 20) / 65535;
       bytes.reserve(segments * 65535 + tail.size());
       for (size_t i = 0; i < segments; ++i) {
         bytes.insert(bytes.end(), {0xFF, 0xEF, 0xFF, 0xFF});
         bytes.resize(bytes.size() + 65533, 0x20);
       }
       bytes.insert(bytes.end(), tail.begin() + 2, tail.end());
       return bytes;
     }},
    {"photograph 9504 x 6336, arithmetic (refused: 17 MB)", false, [] {
       JpegRecipe recipe;
       recipe.quality = 90;
       recipe.arithmetic = true;
       return MakeJpeg(PhotoPicture(9504, 6336), 9504, 6336, recipe);
     }},
    // Noise at quality 100 and 4:4:4 holds the most entropy-coded data per
    // pixel: these are the slowest files each limit lets through.
    {"noise 1850 x 1850, progressive arithmetic, 9.8 MB (accepted)", true,
     [] { return Noise(1850, 1850, true, true, 0); }},
    {"noise 4750 x 4750, 100 Huffman scans, 63 MB (accepted)", true,
     [] { return Noise(4750, 4750, true, false, 100); }},
    {"noise 8300 x 8300, baseline, 270 MB (accepted)", true, [] { return Noise(8300, 8300, false, false, 0); }},
};

const std::string& HostilePath(size_t i) {
  static std::map<size_t, std::string> files;
  std::string& path = files[i];
  if (path.empty()) {
    path = Folder().File("hostile-" + std::to_string(i) + ".jpg");
    if (kHostile[i].bytes) {
      WriteBytes(path, kHostile[i].bytes());
    } else {
      WriteBytes(path, {});
      if (::truncate(path.c_str(), off_t(200) << 20) != 0) path.clear();
    }
  }
  return path;
}

void BM_OpenHostile(benchmark::State& state) {
  const size_t i = size_t(state.range(0));
  const HostileFile& hostile = kHostile[i];
  state.SetLabel(hostile.name);
  const std::string& path = HostilePath(i);
  std::vector<uint32_t> shown(size_t(MaxSide) * MaxSide);
  std::string error;
  ResetPeak();
  const long idle = StatusKb("VmRSS:");
  const bool opened = OpenAndCapture(path, shown, error);
  const long peak = StatusKb("VmHWM:");
  if (opened != hostile.accepted) state.SkipWithError(opened ? "opened" : error.c_str());
  for (auto _ : state) {
    OpenAndCapture(path, shown, error);
    benchmark::ClobberMemory();
  }
  state.counters["peak_MB_over_idle"] = double(peak - idle) / 1024;
}
BENCHMARK(BM_OpenHostile)->DenseRange(0, int(std::size(kHostile)) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
