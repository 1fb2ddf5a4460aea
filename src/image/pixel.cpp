// The three buffers: plain global data, zero at start, never reallocated.
//
// Each buffer is 8.4 MB, and a row of the image touches one record in each of
// 650 columns 13 KB apart: with 4 KB pages that is 650 pages per buffer per
// row, more than the processor's address cache holds once two or three
// buffers are in play. Aligned on 2 MB and marked for huge pages, a buffer
// spans five pages instead. Where the system offers no huge pages the advice
// is ignored and nothing else changes.
#include "image/pixel.h"

#include <initializer_list>

#include <sys/mman.h>

namespace {
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kSpan = (sizeof(ImageBuffer) + kHugePage - 1) / kHugePage * kHugePage;
}  // namespace

alignas(kHugePage) ImageBuffer OrigImage{};
alignas(kHugePage) ImageBuffer MemImage{};
alignas(kHugePage) ImageBuffer WorkImage{};

namespace {
// The advice must come before the zero pages are first touched.
const bool kAdvised = [] {
  for (void* buffer : {static_cast<void*>(OrigImage), static_cast<void*>(MemImage),
                       static_cast<void*>(WorkImage)})
    ::madvise(buffer, kSpan, MADV_HUGEPAGE);
  return true;
}();
}  // namespace
