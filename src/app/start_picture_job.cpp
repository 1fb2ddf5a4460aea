// The start picture's thread: a future, taken once by the main window.
#include "app/start_picture_job.h"

#include <future>
#include <utility>

#include "app/start_picture.h"
#include "image/picture_load.h"

namespace {

// Decodes and renders on a std::async thread, handing the result over through one static job.
// Beginning stores the size and the future; taking waits for the future and empties it, so a
// further take decodes on the calling thread.
struct Job {
  int32_t w = 0, h = 0;
  std::future<StartPictureRender> result;
};

Job& TheJob() {
  static Job job;
  return job;
}

StartPictureRender DecodeAndRender(int32_t w, int32_t h) {
  StartPictureRender r;
  if (StartPictureJpegSize() == 0) {
    r.error = "aucun octet";
    return r;
  }
  r.decoded = DecodeJpeg(StartPictureJpeg(), StartPictureJpegSize(), r.picture, r.error);
  if (!r.decoded || w <= 0 || h <= 0) return r;
  r.shown.width = w;
  r.shown.height = h;
  r.shown.pixels.resize(size_t(w) * size_t(h));
  RenderPicture(View(r.picture), View(r.picture), true, r.shown.pixels.data(), w, w, h);
  r.screen.width = w;
  r.screen.height = h;
  r.screen.pixels.resize(r.shown.pixels.size());
  for (size_t i = 0; i < r.shown.pixels.size(); ++i) {
    const uint32_t c = r.shown.pixels[i];
    // Swaps the lowest and third bytes and sets the top one: 0x00332211 becomes 0xFF112233.
    r.screen.pixels[i] = 0xFF000000u | (c & 0xFF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
  }
  return r;
}

}  // namespace

void BeginStartPicture(int32_t w, int32_t h) {
  Job& job = TheJob();
  // While a result is still waiting to be taken, a second begin is ignored, even at another size.
  if (job.result.valid()) return;
  job.w = w;
  job.h = h;
  job.result = std::async(std::launch::async, DecodeAndRender, w, h);
}

StartPictureRender TakeStartPicture(int32_t w, int32_t h) {
  Job& job = TheJob();
  if (!job.result.valid()) return DecodeAndRender(w, h);
  StartPictureRender r = job.result.get();
  // The decoded picture does not depend on the size, so only the two renders are dropped.
  if (job.w != w || job.h != h) r.shown = r.screen = {};
  return r;
}
