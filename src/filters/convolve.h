// The convolution engine: the current 5 x 5 kernel over MemImage into
// WorkImage, each of R, G and B on its own.
//
// Per pixel and channel the 25 taps are added in reading order, taps outside
// the image skipped; T is the sum, Pmax and Pmin the largest and smallest
// values the running sum took (its start 0 included). The response
// v = 255 T / |P|, P = Pmax for T > 0 and Pmin otherwise (v = 0 for P = 0),
// lies in -255..255; then
//   level 1 (AddedToPixel):  out = Round(v * Amplitude * 0.5 + c0), c0 the pixel's own byte
//   level 2 (ResponseAlone): out = Round(v * Amplitude * 3.0)
// clamped to 0..255.
//
// The sums are exact in integers (25 products of a 32-bit coefficient and a
// byte stay far below 2^53), so the engine adds them in integers over planes
// padded with two rows and columns of zeros: a zero tap leaves the running
// sum where it was and cannot move Pmax or Pmin, exactly like a skipped one.
// A zero coefficient is skipped for the same reason.
#pragma once

#include <cstdint>

#include "colour/cpu_form.h"
#include "filters/kernel.h"
#include "image/frame.h"

struct WindowSum {
  double t, pmin, pmax;
};
// One output byte from a channel's sums.
uint8_t ConvolvedByte(const WindowSum& sum, int32_t c0, double amplitude, ConvolutionLevel level);

// The narrowest integer that holds every partial sum of the kernel over bytes.
enum class SumWidth { k16, k32, k64 };
SumWidth ConvolutionSumWidth(const ConvKernel& kernel);

// The convolution over the image extent, in the frame, in the form the run
// dispatches to.
void Convolve(FrameHost& host, const ConvKernel& kernel, double amplitude, ConvolutionLevel level);
// The same in a given form (capped by the processor's): every form gives the
// same records.
void Convolve(FrameHost& host, const ConvKernel& kernel, double amplitude, ConvolutionLevel level, CpuForm form);
