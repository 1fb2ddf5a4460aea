// libjpeg behind an error manager that records the message and jumps back.
// The setjmp lives in a function whose locals are plain C structs, so the
// jump never skips a C++ destructor.
#include "image/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void SilentOutput(j_common_ptr) {}

// Decodes into out, which the caller owns. Returns false with the message.
bool DecodeInto(const uint8_t* data, size_t size, DecodedImage* out, char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = SilentOutput;
  err.message[0] = '\0';
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_RGBX;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int32_t>(cinfo.output_width);
  out->height = static_cast<int32_t>(cinfo.output_height);
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out->pixels.data() +
                                              static_cast<size_t>(cinfo.output_scanline) * out->width);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  DecodedImage image;
  char message[JMSG_LENGTH_MAX];
  if (!DecodeInto(data, size, &image, message)) {
    error = message;
    return false;
  }
  out = std::move(image);
  return true;
}
