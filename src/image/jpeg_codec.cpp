// libjpeg behind an error manager that records the message, in French with
// the library's English after it, and jumps back.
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

#include "image/jpeg_messages.h"

namespace {

// Room for a French message and the library's English one after it.
constexpr size_t kMessageBytes = 3 * JMSG_LENGTH_MAX;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[kMessageBytes];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  FormatJpegMessage(cinfo, err->message, sizeof err->message);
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
// the picture. They are counted in the file before the first one is
// decoded; the monitor, run between steps of every scan, is the backstop.
struct ScanGuard {
  jpeg_progress_mgr pub;
  int maxScans;
};

const char kTooManyScans[] = "Trop de passes dans le fichier JPEG (plus de %d)";

void WatchScans(j_common_ptr cinfo) {
  const auto* guard = reinterpret_cast<const ScanGuard*>(cinfo->progress);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > guard->maxScans)
    Refuse(cinfo, kTooManyScans, guard->maxScans);
}

// Start-of-scan markers from the reader's position on, stopping once more
// than limit are seen. Entropy-coded data holds no other 0xFF than stuffed
// ones (0xFF 0x00) and restart markers, so a marker is found by memchr.
int CountScanMarkers(const uint8_t* p, const uint8_t* end, int limit) {
  int scans = 0;
  while (p < end && scans <= limit) {
    p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, size_t(end - p)));
    if (!p) break;
    while (p < end && *p == 0xFF) ++p;  // fill bytes
    if (p >= end) break;
    const uint8_t m = *p++;
    if (m == 0x00 || (m >= 0xD0 && m <= 0xD7) || m == 0x01 || m == 0xD8) continue;
    if (m == 0xD9) break;  // end of image
    if (end - p < 2) break;
    const size_t length = size_t(p[0]) << 8 | p[1];
    if (m == 0xDA) ++scans;
    // A scan's header is followed by its data, which the search walks; any
    // other segment is skipped whole.
    p += std::min<size_t>(length, size_t(end - p));
  }
  return scans;
}

constexpr long long kMegabyte = 1 << 20;

// A file read in more than one scan keeps every DCT coefficient of the
// picture until its last scan: 128 bytes per 8 x 8 block of each component.
bool MultiScan(const jpeg_decompress_struct& cinfo) {
  return cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
}

long long WholeImageBytes(const jpeg_decompress_struct& cinfo) {
  if (!MultiScan(cinfo)) return 0;
  long long bytes = 0;
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& c = cinfo.comp_info[ci];
    const long long across = (c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
    const long long down = (c.height_in_blocks + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
    bytes += across * down * static_cast<long long>(sizeof(JBLOCK));
  }
  return bytes;
}

// Every 8 x 8 block of every component, as the frame header declares them.
long long DeclaredBlocks(const jpeg_decompress_struct& cinfo) {
  long long blocks = 0;
  for (int ci = 0; ci < cinfo.num_components; ++ci)
    blocks += static_cast<long long>(cinfo.comp_info[ci].width_in_blocks) * cinfo.comp_info[ci].height_in_blocks;
  return blocks;
}

// The library's row buffers: a few rows of blocks of each component at
// full width (the context rows of upsampling and smoothing), and a row of
// output pixels.
long long RowBytes(const jpeg_decompress_struct& cinfo) {
  long long bytes = 4LL * cinfo.image_width * 4;
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& c = cinfo.comp_info[ci];
    bytes += 3LL * c.width_in_blocks * DCTSIZE * c.v_samp_factor * DCTSIZE;
  }
  return bytes;
}

void RefuseMemory(jpeg_decompress_struct* cinfo, long long bytes, const JpegLimits& limits) {
  Refuse(reinterpret_cast<j_common_ptr>(cinfo),
         "Image trop grande : %u x %u pixels, dont le décodage demande %lld Mo (la limite est de %lld Mo)",
         cinfo->image_width, cinfo->image_height, (bytes + kMegabyte - 1) / kMegabyte,
         static_cast<long long>(limits.maxMemory / kMegabyte));
}

// What the header alone shows: the pixel count, the memory every decode of
// the file needs whatever it delivers (the file and the whole-image
// buffers), and, when the whole file is at hand, its number of scans.
void CheckLimits(jpeg_decompress_struct* cinfo, const JpegLimits& limits, uint64_t fileBytes,
                 const uint8_t* rest, const uint8_t* end) {
  const auto common = reinterpret_cast<j_common_ptr>(cinfo);
  const unsigned w = cinfo->image_width, h = cinfo->image_height;
  if (static_cast<long long>(w) * h > limits.maxPixels)
    Refuse(common, "Image trop grande : %u x %u pixels (la limite est de %lld mégapixels)", w, h,
           static_cast<long long>(limits.maxPixels / 1000000));
  const long long file = static_cast<long long>(fileBytes);
  if (cinfo->arith_code && file > limits.maxArithmeticBytes)
    Refuse(common, "Image trop grande : %u x %u pixels en %lld Mo de codage arithmétique (la limite est de %lld Mo)",
           w, h, (file + kMegabyte - 1) / kMegabyte, static_cast<long long>(limits.maxArithmeticBytes / kMegabyte));
  if (!cinfo->arith_code && cinfo->progressive_mode && file > limits.maxProgressiveBytes)
    Refuse(common, "Image trop grande : %u x %u pixels en %lld Mo de codage progressif (la limite est de %lld Mo)",
           w, h, (file + kMegabyte - 1) / kMegabyte, static_cast<long long>(limits.maxProgressiveBytes / kMegabyte));
  const long long bytes = file + WholeImageBytes(*cinfo) + RowBytes(*cinfo);
  if (bytes > limits.maxMemory) RefuseMemory(cinfo, bytes, limits);
  const int64_t rate = cinfo->arith_code ? (cinfo->progressive_mode ? limits.progressiveArithmeticBlocksPerSecond
                                                                    : limits.arithmeticBlocksPerSecond)
                       : cinfo->progressive_mode ? limits.progressiveBlocksPerSecond
                                                 : 0;
  const long long blocks = DeclaredBlocks(*cinfo);
  if (rate > 0 && blocks > 0 && double(blocks) > limits.maxWalkSeconds * double(rate)) {
    // The largest picture of this file's components and sampling that passes.
    const double pixels = double(w) * h * limits.maxWalkSeconds * double(rate) / double(blocks);
    Refuse(common,
           "Image trop grande : %u x %u pixels en codage %s, dont le décodage prendrait plus de 2 secondes "
           "(au plus %lld mégapixels pour ce codage)",
           w, h, cinfo->arith_code ? (cinfo->progressive_mode ? "arithmétique progressif" : "arithmétique")
                                   : "progressif",
           static_cast<long long>(pixels / 1e6));
  }
  // The first scan's header has been read: one scan so far.
  if (rest && MultiScan(*cinfo) && 1 + CountScanMarkers(rest, end, limits.maxScans) > limits.maxScans)
    Refuse(common, kTooManyScans, limits.maxScans);
}

// A source over the first bytes of a longer file: where they end, the
// reader suspends instead of taking the file for cut short.
struct PrefixSource {
  jpeg_source_mgr pub;
};

void PrefixInit(j_decompress_ptr) {}
boolean PrefixFill(j_decompress_ptr) { return FALSE; }
void PrefixSkip(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  if (count <= 0) return;
  // What is skipped beyond the prefix is never needed: the reader suspends
  // at its next byte.
  const size_t n = std::min(static_cast<size_t>(count), src->bytes_in_buffer);
  src->next_input_byte += n;
  src->bytes_in_buffer -= n;
}
void PrefixTerm(j_decompress_ptr) {}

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
  uint64_t fileSize;  // more than size when data is only the file's start
  JpegRequest request;
  JpegLimits limits;
  bool headerOnly;
  bool undecided;  // the header goes on past the start at hand
  int32_t fileWidth;
  int32_t fileHeight;
  DecodedImage* out;  // owned by the caller
  char message[kMessageBytes];
};

bool RunDecode(DecodeJob* job) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  ScanGuard guard;
  PrefixSource prefix;
  InstallErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), &err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::snprintf(job->message, sizeof job->message, "%s", err.message);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(job->limits.maxMemory);
  guard.pub.progress_monitor = WatchScans;
  guard.maxScans = job->limits.maxScans;
  cinfo.progress = &guard.pub;
  const bool whole = job->fileSize <= job->size;
  if (whole) {
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
  } else {
    prefix.pub.next_input_byte = job->data;
    prefix.pub.bytes_in_buffer = job->size;
    prefix.pub.init_source = PrefixInit;
    prefix.pub.fill_input_buffer = PrefixFill;
    prefix.pub.skip_input_data = PrefixSkip;
    prefix.pub.resync_to_restart = jpeg_resync_to_restart;
    prefix.pub.term_source = PrefixTerm;
    cinfo.src = &prefix.pub;
  }
  if (jpeg_read_header(&cinfo, TRUE) == JPEG_SUSPENDED) {
    job->undecided = true;
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  CheckLimits(&cinfo, job->limits, job->fileSize, whole ? cinfo.src->next_input_byte : nullptr,
              job->data + job->size);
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
  // Now the pixels delivered are known too.
  jpeg_calc_output_dimensions(&cinfo);
  {
    const long long keptW = std::min<long long>(cinfo.output_width, std::max(job->request.maxColumns, 0));
    const long long keptH = std::min<long long>(cinfo.output_height, std::max(job->request.maxRows, 0));
    const long long bytes = static_cast<long long>(job->fileSize) + WholeImageBytes(cinfo) + RowBytes(cinfo) +
                            keptW * keptH * 4;
    if (bytes > job->limits.maxMemory) RefuseMemory(&cinfo, bytes, job->limits);
  }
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
    if (cmyk && job->request.inkToColour) {
      // Adobe's inverted samples made plain ink first: 255 - v for each byte.
      if (inverted)
        for (int32_t x = 0; x < keepW; ++x) row[x] = ~row[x];
      job->request.inkToColour(job->request.inkContext, row, keepW);
    } else if (cmyk) {
      CmykToWords(row, keepW, inverted);
    }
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
  char message[kMessageBytes];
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
  job.fileSize = size;
  job.request = request;
  job.limits = limits;
  job.headerOnly = headerOnly;
  job.out = out;
  return job;
}

}  // namespace

bool CheckJpegStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error,
                    const JpegLimits& limits) {
  if (have == 0) return true;  // an empty file: the decoder says so
  DecodeJob job = MakeJob(start, have, {}, limits, true, nullptr);
  job.fileSize = std::max<uint64_t>(fileSize, have);
  if (!RunDecode(&job)) {
    error = job.message;
    return false;
  }
  return true;
}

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
