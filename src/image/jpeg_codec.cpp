// libjpeg behind an error manager that records the message and jumps back.
// Each setjmp lives in a function whose locals are plain C structs and whose
// results go into a job owned by the caller, so the jump never skips a C++
// destructor. Our own refusals (size, memory, scans) take the same road.
#include "image/jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void SilentOutput(j_common_ptr) {}

ErrorManager* InstallErrorManager(jpeg_common_struct* cinfo, ErrorManager* err) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.output_message = SilentOutput;
  err->message[0] = '\0';
  return err;
}

template <typename... Args>
[[noreturn]] void Refuse(j_common_ptr cinfo, const char* format, Args... args) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, format, args...);
  longjmp(err->jump, 1);
}

// A progressive file may hold any number of scans, each a full pass over
// the picture; the monitor runs between steps of every scan.
struct ScanGuard {
  jpeg_progress_mgr pub;
  int maxScans;
};

void CountScans(j_common_ptr cinfo) {
  const auto* guard = reinterpret_cast<const ScanGuard*>(cinfo->progress);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > guard->maxScans)
    Refuse(cinfo, "Too many scans in JPEG file (more than %d)", guard->maxScans);
}

constexpr long long kMegabyte = 1 << 20;

// A file read in more than one scan keeps every DCT coefficient of the
// picture until its last scan: 128 bytes per 8 x 8 block of each component.
long long WholeImageBytes(const jpeg_decompress_struct& cinfo) {
  if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components) return 0;
  long long bytes = 0;
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& c = cinfo.comp_info[ci];
    const long long across = (c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
    const long long down = (c.height_in_blocks + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
    bytes += across * down * static_cast<long long>(sizeof(JBLOCK));
  }
  return bytes;
}

void CheckLimits(jpeg_decompress_struct* cinfo, const JpegLimits& limits) {
  const auto common = reinterpret_cast<j_common_ptr>(cinfo);
  const unsigned w = cinfo->image_width, h = cinfo->image_height;
  if (static_cast<long long>(w) * h > limits.maxPixels)
    Refuse(common, "Image too large: %u x %u pixels (the limit is %lld megapixels)", w, h,
           static_cast<long long>(limits.maxPixels / 1000000));
  const long long bytes = WholeImageBytes(*cinfo);
  if (bytes > limits.maxMemory)
    Refuse(common,
           "Image too large to decode in several scans: %u x %u pixels need %lld MB (the limit is %lld MB)", w, h,
           (bytes + kMegabyte - 1) / kMegabyte, static_cast<long long>(limits.maxMemory / kMegabyte));
}

// Adobe applications write CMYK with every sample inverted (255 = no ink);
// libjpeg hands the samples over as stored.
void CmykToWords(uint32_t* words, int32_t n, bool inverted) {
  auto* bytes = reinterpret_cast<const uint8_t*>(words);
  for (int32_t i = 0; i < n; ++i, bytes += 4) {
    unsigned c = bytes[0], m = bytes[1], y = bytes[2], k = bytes[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    const uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
    words[i] = r | g << 8 | b << 16 | 0xFF000000u;
  }
}

struct DecodeJob {
  const uint8_t* data;
  size_t size;
  JpegRequest request;
  JpegLimits limits;
  bool headerOnly;
  int32_t fileWidth;
  int32_t fileHeight;
  DecodedImage* out;  // owned by the caller
  char message[JMSG_LENGTH_MAX];
};

bool RunDecode(DecodeJob* job) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  ScanGuard guard;
  InstallErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), &err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::snprintf(job->message, sizeof job->message, "%s", err.message);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(job->limits.maxMemory);
  guard.pub.progress_monitor = CountScans;
  guard.maxScans = job->limits.maxScans;
  cinfo.progress = &guard.pub;
  jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(&cinfo, TRUE);
  CheckLimits(&cinfo, job->limits);
  job->fileWidth = static_cast<int32_t>(cinfo.image_width);
  job->fileHeight = static_cast<int32_t>(cinfo.image_height);
  if (job->headerOnly) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }

  cinfo.scale_num = static_cast<unsigned>(std::clamp(job->request.scaleEighths, 1, 8));
  cinfo.scale_denom = 8;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool inverted = cinfo.saw_Adobe_marker;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  jpeg_start_decompress(&cinfo);

  const auto outW = static_cast<int32_t>(cinfo.output_width);
  const auto outH = static_cast<int32_t>(cinfo.output_height);
  const int32_t skipX = std::clamp(job->request.firstColumn, 0, outW);
  const int32_t skipY = std::clamp(job->request.firstRow, 0, outH);
  const int32_t keepW = std::min(outW - skipX, std::max(job->request.maxColumns, 0));
  const int32_t keepH = std::min(outH - skipY, std::max(job->request.maxRows, 0));
  DecodedImage* out = job->out;
  out->width = keepW;
  out->height = keepH;
  out->pixels.resize(static_cast<size_t>(keepW) * keepH);
  // A cut picture is decoded row by row into a full-width buffer of the library's.
  JSAMPARRAY wide = keepW < outW || skipY > 0 ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                              JPOOL_IMAGE, cinfo.output_width * 4, 1)
                                 : nullptr;
  if (skipY > 0) jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(skipY));
  while (cinfo.output_scanline < static_cast<JDIMENSION>(skipY)) jpeg_read_scanlines(&cinfo, wide, 1);
  while (cinfo.output_scanline < static_cast<JDIMENSION>(skipY + keepH)) {
    uint32_t* row = out->pixels.data() + static_cast<size_t>(cinfo.output_scanline - skipY) * keepW;
    JSAMPROW target = wide ? wide[0] : reinterpret_cast<JSAMPROW>(row);
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (wide) std::memcpy(row, wide[0] + static_cast<size_t>(skipX) * 4, static_cast<size_t>(keepW) * 4);
    if (cmyk) CmykToWords(row, keepW, inverted);
  }
  // What follows the rows we need (the rest of the file, its end marker) is
  // not read: damage there changes no pixel.
  jpeg_destroy_decompress(&cinfo);
  return true;
}

struct EncodeJob {
  const uint32_t* words;
  int32_t stride;
  int32_t w;
  int32_t h;
  unsigned char* buffer;  // the library's; freed by the caller
  unsigned long size;
  char message[JMSG_LENGTH_MAX];
};

bool RunEncode(EncodeJob* job) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  InstallErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), &err);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::snprintf(job->message, sizeof job->message, "%s", err.message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &job->buffer, &job->size);
  cinfo.image_width = static_cast<JDIMENSION>(std::max(job->w, 0));
  cinfo.image_height = static_cast<JDIMENSION>(std::max(job->h, 0));
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&cinfo);  // YCbCr, three components, baseline
  jpeg_set_quality(&cinfo, 75, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto row = reinterpret_cast<JSAMPROW>(
        const_cast<uint32_t*>(job->words + static_cast<ptrdiff_t>(cinfo.next_scanline) * job->stride));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

DecodeJob MakeJob(const uint8_t* data, size_t size, const JpegRequest& request, const JpegLimits& limits,
                  bool headerOnly, DecodedImage* out) {
  DecodeJob job{};
  job.data = data;
  job.size = size;
  job.request = request;
  job.limits = limits;
  job.headerOnly = headerOnly;
  job.out = out;
  return job;
}

}  // namespace

bool ReadJpegSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height, std::string& error,
                  const JpegLimits& limits) {
  DecodeJob job = MakeJob(data, size, {}, limits, true, nullptr);
  if (!RunDecode(&job)) {
    error = job.message;
    return false;
  }
  width = job.fileWidth;
  height = job.fileHeight;
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, const JpegRequest& request, DecodedImage& out,
                std::string& error, const JpegLimits& limits) {
  DecodedImage image;
  DecodeJob job = MakeJob(data, size, request, limits, false, &image);
  if (!RunDecode(&job)) {
    error = job.message;
    return false;
  }
  out = std::move(image);
  return true;
}

bool EncodeJpeg(const uint32_t* words, int32_t stride, int32_t w, int32_t h, std::vector<uint8_t>& out,
                std::string& error) {
  EncodeJob job{};
  job.words = words;
  job.stride = stride;
  job.w = w;
  job.h = h;
  const bool ok = RunEncode(&job);
  if (ok) out.assign(job.buffer, job.buffer + job.size);
  else error = job.message;
  std::free(job.buffer);
  return ok;
}
