// libpng behind an error function that records the message and jumps back
// to the setjmp of a function whose locals are plain C values; whatever has
// a destructor (the pixels, the row buffers) belongs to a job owned by the
// caller, so the jump never skips one. libpng's own transformations bring
// every colour type to 8- or 16-bit RGB or RGBA; the rounding to 8 bits and
// the white background are done here, because libpng's reductions
// (png_set_strip_16 truncates) and its background composition (in linear
// light when a gamma is known) are not the rule this program shows.
#include "image/png_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace {

constexpr long long kMegabyte = 1 << 20;
constexpr size_t kMessageBytes = 256;

struct ErrorState {
  char message[kMessageBytes];
  bool profileWarning;  // libpng set an iCCP chunk aside
};

// libpng's messages name a chunk and a fault in English; the user reads
// French, with the library's words kept at the end for whoever reports it.
void FrenchMessage(const char* libpng, char* out) {
  if (std::strstr(libpng, "CRC error"))
    std::snprintf(out, kMessageBytes, "Fichier PNG endommagé : un bloc de données a une somme de contrôle fausse (%s)",
                  libpng);
  else if (std::strstr(libpng, "Not a PNG") || std::strstr(libpng, "PNG file corrupted by ASCII"))
    std::snprintf(out, kMessageBytes, "Ce fichier n'est pas une image PNG (%s)", libpng);
  else if (std::strstr(libpng, "Not enough image data"))
    std::snprintf(out, kMessageBytes, "Fichier PNG tronqué : l'image s'arrête avant sa fin (%s)", libpng);
  else
    std::snprintf(out, kMessageBytes, "Fichier PNG endommagé (%s)", libpng);
}

[[noreturn]] void ErrorExit(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  // Our own refusals arrive already in French, marked by a leading '!'.
  if (message[0] == '!')
    std::snprintf(state->message, kMessageBytes, "%s", message + 1);
  else
    FrenchMessage(message, state->message);
  png_longjmp(png, 1);
}

void SilentWarning(png_structp png, png_const_charp message) {
  if (std::strncmp(message, "iCCP", 4) == 0) static_cast<ErrorState*>(png_get_error_ptr(png))->profileWarning = true;
}

// Once the last row is asked for, libpng goes on inflating whatever image
// data follows it, to see the stream end: a few kilobytes of a zlib bomb can
// hold gigabytes of it. From then on the image data it may read is bounded
// (chunk headers and checksums, read 8 and 4 bytes at a time, are not counted).
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at;
  bool bounded;
  size_t budget;
  bool budgetSpent;
};

constexpr char kBudgetSpent[] = "!Fichier PNG endommagé : trop de données après la fin de l'image";

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->size - reader->at < count) png_error(png, "!Fichier PNG tronqué : l'image s'arrête avant sa fin");
  if (reader->bounded && count != 4 && count != 8) {
    if (count > reader->budget) {
      reader->budgetSpent = true;
      png_error(png, kBudgetSpent);
    }
    reader->budget -= count;
  }
  std::memcpy(out, reader->data + reader->at, count);
  reader->at += count;
}

template <typename... Args>
[[noreturn]] void Refuse(png_structp png, const char* format, Args... args) {
  char text[kMessageBytes];
  text[0] = '!';
  std::snprintf(text + 1, sizeof text - 1, format, args...);
  png_error(png, text);
}

struct DecodeJob {
  const uint8_t* data;
  size_t size;
  uint64_t fileSize;  // more than size when data is only the file's start
  PngLimits limits;
  bool headerOnly;
  int32_t fileWidth;
  int32_t fileHeight;
  PngRowSink* sink;                 // owned by the caller
  std::vector<uint32_t>* words;     // one row of colour words, owned by the caller
  std::vector<uint8_t>* samples;    // the rows at the file's depth, owned by the caller
  std::vector<png_bytep>* rows;     // an interlaced picture's row addresses
  PngColour* colour;
  // What the last row needs once libpng has jumped out of its own reading.
  int channels;
  bool sixteen;
  bool opaque8;  // rows read straight into the words
  char message[kMessageBytes];
};

// 16-bit samples as stored (big-endian) to 8 bits, to nearest: with an odd
// divisor no value falls half-way.
inline uint32_t Reduce16(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) << 8 | p[1];
  return (v * 255 + 32767) / 65535;
}

// c over white with coverage a, both of depth m: (c a + m (m - a)) / m,
// then brought to 8 bits. No value falls half-way for m = 255 or 65535.
inline uint32_t OverWhite8(uint32_t c, uint32_t a) { return (c * a + 255 * (255 - a) + 127) / 255; }
inline uint32_t OverWhite16(uint64_t c, uint64_t a) {
  constexpr uint64_t m = 65535;
  const uint64_t num = (c * a + m * (m - a)) * 255, den = m * m;
  return uint32_t((2 * num + den) / (2 * den));
}

void RowToWords(const uint8_t* in, int channels, bool sixteen, uint32_t* out, int32_t w) {
  if (!sixteen) {
    if (channels == 3) {
      for (int32_t x = 0; x < w; ++x, in += 3) out[x] = in[0] | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | 0xFF000000u;
    } else {
      for (int32_t x = 0; x < w; ++x, in += 4) {
        const uint32_t a = in[3];
        if (a == 255) {
          out[x] = in[0] | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | 0xFF000000u;
        } else {
          out[x] = OverWhite8(in[0], a) | OverWhite8(in[1], a) << 8 | OverWhite8(in[2], a) << 16 | 0xFF000000u;
        }
      }
    }
    return;
  }
  if (channels == 3) {
    for (int32_t x = 0; x < w; ++x, in += 6)
      out[x] = Reduce16(in) | Reduce16(in + 2) << 8 | Reduce16(in + 4) << 16 | 0xFF000000u;
    return;
  }
  for (int32_t x = 0; x < w; ++x, in += 8) {
    const uint32_t a = uint32_t(in[6]) << 8 | in[7];
    if (a == 65535) {
      out[x] = Reduce16(in) | Reduce16(in + 2) << 8 | Reduce16(in + 4) << 16 | 0xFF000000u;
      continue;
    }
    uint32_t c[3];
    for (int i = 0; i < 3; ++i) c[i] = OverWhite16(uint32_t(in[2 * i]) << 8 | in[2 * i + 1], a);
    out[x] = c[0] | c[1] << 8 | c[2] << 16 | 0xFF000000u;
  }
}

void ReadColour(png_structp png, png_infop info, PngColour* colour) {
  colour->grey = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0)
    colour->profile.assign(profile, profile + length);
  int intent = 0;
  colour->srgb = png_get_sRGB(png, info, &intent) != 0;
  double gamma = 0;
  if (png_get_gAMA(png, info, &gamma)) {
    colour->hasGamma = true;
    colour->gamma = gamma;
  }
  double* c = colour->chromaticities;
  if (png_get_cHRM(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]))
    colour->hasChromaticities = true;
}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The limits over the signature and the header chunk alone, before libpng
// reads anything after them (a profile, text). 0 when the header is not
// complete or not where it belongs: the library then says what is wrong.
// Otherwise 1 when the header passes, -1 with the refusal in message.
int CheckHeader(const uint8_t* data, size_t size, uint64_t fileSize, const PngLimits& limits, int32_t& width,
                int32_t& height, char* message) {
  if (size < 33 || png_sig_cmp(data, 0, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return 0;
  const uint32_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
  const int depth = data[24];
  const bool interlaced = data[28] != 0;
  const long long pixels = static_cast<long long>(w) * h;
  if (pixels > limits.maxPixels) {
    std::snprintf(message, kMessageBytes, "Image trop grande : %u x %u pixels (la limite est de %lld mégapixels)", w,
                  h, static_cast<long long>(limits.maxPixels / 1000000));
    return -1;
  }
  const long long sampleBytes = depth == 16 ? 2 : 1;
  const long long memory =
      static_cast<long long>(fileSize) + pixels * 4 + 8LL * w + (interlaced ? pixels * 4 * sampleBytes : 0);
  if (memory > limits.maxMemory) {
    std::snprintf(message, kMessageBytes,
                  "Image trop grande : %u x %u pixels, dont le décodage demande %lld Mo (la limite est de %lld Mo)", w,
                  h, (memory + kMegabyte - 1) / kMegabyte, static_cast<long long>(limits.maxMemory / kMegabyte));
    return -1;
  }
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return 1;
}

bool RunDecode(DecodeJob* job) {
  if (CheckHeader(job->data, job->size, job->fileSize, job->limits, job->fileWidth, job->fileHeight,
                  job->message) < 0)
    return false;
  ErrorState state;
  state.message[0] = '\0';
  state.profileWarning = false;
  Reader reader{job->data, job->size, 0, false, 0, false};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, ErrorExit, SilentWarning);
  if (!png) {
    std::snprintf(job->message, sizeof job->message, "Mémoire insuffisante pour lire le fichier PNG");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(job->message, sizeof job->message, "Mémoire insuffisante pour lire le fichier PNG");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    // The bound hit after the last row was complete (libpng counts it done
    // before it looks for the stream's end): the picture is whole.
    if (reader.budgetSpent && job->fileHeight > 0 &&
        png_get_current_row_number(png) == static_cast<png_uint_32>(job->fileHeight)) {
      if (!job->opaque8)
        RowToWords(job->samples->data(), job->channels, job->sixteen, job->words->data(), job->fileWidth);
      job->sink->Row(job->fileHeight - 1, job->words->data());
      png_destroy_read_struct(&png, &info, nullptr);
      return true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::snprintf(job->message, sizeof job->message, "%s", state.message);
    return false;
  }
  // Ancillary chunks (a profile, text) are bounded on their own: a larger
  // one is skipped with a warning, never inflated whole.
  png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(std::max<int64_t>(job->limits.maxProfileBytes, 1)));
  png_set_chunk_cache_max(png, 1000);
  // Every chunk's CRC-32 already covers the image data; zlib's own Adler-32
  // of the same bytes, a tenth of the decode, proves nothing more.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);

  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  job->fileWidth = static_cast<int32_t>(w);
  job->fileHeight = static_cast<int32_t>(h);
  if (job->headerOnly) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  if (job->colour) {
    ReadColour(png, info, job->colour);
    job->colour->profileDropped = state.profileWarning && job->colour->profile.empty();
  }

  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_gray_to_rgb(png);
  // An opaque picture of 8 bits or less comes out of libpng as colour words
  // themselves (R, G, B and a filler byte of 255): its rows are read into
  // the words, with nothing left to convert.
  const bool opaque8 = png_get_bit_depth(png, info) <= 8 &&
                       (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0 &&
                       png_get_valid(png, info, PNG_INFO_tRNS) == 0;
  if (opaque8) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const bool sixteen = png_get_bit_depth(png, info) == 16;
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (channels != 3 && channels != 4) Refuse(png, "Fichier PNG d'un type inconnu (%d canaux)", channels);

  job->channels = channels;
  job->sixteen = sixteen;
  job->opaque8 = opaque8;
  job->sink->Begin(static_cast<int32_t>(w), static_cast<int32_t>(h));
  job->words->resize(w);
  uint32_t* words = job->words->data();
  if (passes > 1) {
    // Each pass fills part of every row: the whole picture waits at its own depth.
    job->samples->resize(rowBytes * h);
    job->rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y) (*job->rows)[y] = job->samples->data() + rowBytes * y;
    png_read_image(png, job->rows->data());
    for (png_uint_32 y = 0; y < h; ++y) {
      RowToWords((*job->rows)[y], channels, sixteen, words, static_cast<int32_t>(w));
      job->sink->Row(static_cast<int32_t>(y), words);
    }
  } else {
    job->samples->resize(rowBytes);
    for (png_uint_32 y = 0; y < h; ++y) {
      if (y + 1 == h) {
        // libpng reads ahead at most 8 kB of image data; the last row is
        // at most its own size, filter byte included, even stored.
        reader.bounded = true;
        reader.budget = 2 * (rowBytes + 1) + 16384;
      }
      if (opaque8) {
        png_read_row(png, reinterpret_cast<png_bytep>(words), nullptr);
      } else {
        png_read_row(png, job->samples->data(), nullptr);
        RowToWords(job->samples->data(), channels, sixteen, words, static_cast<int32_t>(w));
      }
      job->sink->Row(static_cast<int32_t>(y), words);
    }
  }
  // What follows the image data (text, the end chunk) is not read: damage
  // there changes no pixel.
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct Writer {
  std::vector<uint8_t>* out;
};

void WriteBytes(png_structp png, png_bytep data, size_t count) {
  auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
  writer->out->insert(writer->out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

struct EncodeJob {
  const uint32_t* words;
  int32_t stride;
  int32_t w;
  int32_t h;
  std::vector<uint8_t>* out;  // owned by the caller
  std::vector<uint8_t>* row;
  char message[kMessageBytes];
};

bool RunEncode(EncodeJob* job) {
  ErrorState state;
  state.message[0] = '\0';
  state.profileWarning = false;
  Writer writer{job->out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, ErrorExit, SilentWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(job->message, sizeof job->message, "Mémoire insuffisante pour écrire le fichier PNG");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::snprintf(job->message, sizeof job->message, "%s", state.message);
    return false;
  }
  if (job->w <= 0 || job->h <= 0) Refuse(png, "Image vide : %d x %d pixels", job->w, job->h);
  png_set_write_fn(png, &writer, WriteBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job->w), static_cast<png_uint_32>(job->h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // Measured on a 650 x 650 photograph: libpng's defaults (zlib level 6,
  // all five filters) took 145 ms for 772 kB; level 2 with three filters
  // takes 37 ms for 660 kB.
  png_set_compression_level(png, 2);
  png_set_filter(png, 0, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
  png_write_info(png, info);
  job->row->resize(size_t(job->w) * 3);
  for (int32_t y = 0; y < job->h; ++y) {
    const uint32_t* in = job->words + ptrdiff_t(y) * job->stride;
    uint8_t* p = job->row->data();
    for (int32_t x = 0; x < job->w; ++x, p += 3) {
      p[0] = uint8_t(in[x]);
      p[1] = uint8_t(in[x] >> 8);
      p[2] = uint8_t(in[x] >> 16);
    }
    png_write_row(png, job->row->data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

DecodeJob MakeJob(const uint8_t* data, size_t size, const PngLimits& limits, bool headerOnly) {
  DecodeJob job{};
  job.data = data;
  job.size = size;
  job.fileSize = size;
  job.limits = limits;
  job.headerOnly = headerOnly;
  return job;
}

}  // namespace

bool IsPngStart(const uint8_t* start, size_t have) { return have >= 8 && png_sig_cmp(start, 0, 8) == 0; }

bool CheckPngStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error,
                   const PngLimits& limits) {
  int32_t w = 0, h = 0;
  char message[kMessageBytes];
  if (CheckHeader(start, have, std::max<uint64_t>(fileSize, have), limits, w, h, message) < 0) {
    error = message;
    return false;
  }
  return true;
}

bool ReadPngSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height, std::string& error,
                 const PngLimits& limits) {
  DecodeJob job = MakeJob(data, size, limits, true);
  if (!RunDecode(&job)) {
    error = job.message;
    return false;
  }
  width = job.fileWidth;
  height = job.fileHeight;
  return true;
}

bool DecodePngRows(const uint8_t* data, size_t size, PngRowSink& sink, std::string& error, const PngLimits& limits,
                   PngColour* colour) {
  std::vector<uint8_t> samples;
  std::vector<png_bytep> rows;
  std::vector<uint32_t> words;
  PngColour found;
  DecodeJob job = MakeJob(data, size, limits, false);
  job.sink = &sink;
  job.words = &words;
  job.samples = &samples;
  job.rows = &rows;
  job.colour = colour ? &found : nullptr;
  if (!RunDecode(&job)) {
    error = job.message;
    return false;
  }
  if (colour) *colour = std::move(found);
  return true;
}

bool EncodePng(const uint32_t* words, int32_t stride, int32_t w, int32_t h, std::vector<uint8_t>& out,
               std::string& error) {
  std::vector<uint8_t> bytes, row;
  EncodeJob job{};
  job.words = words;
  job.stride = stride;
  job.w = w;
  job.h = h;
  job.out = &bytes;
  job.row = &row;
  if (!RunEncode(&job)) {
    error = job.message;
    return false;
  }
  out = std::move(bytes);
  return true;
}
