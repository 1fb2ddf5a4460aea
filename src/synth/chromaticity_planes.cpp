#include "synth/chromaticity_planes.h"

ChromaticityPlanes::~ChromaticityPlanes() = default;

void ChromaticityPlanes::StartSurface(std::vector<uint32_t>& words, int32_t wd, int32_t hd) {
  words.assign(size_t(wd) * size_t(hd), 0xFFFFFFu);
  DrawSpectralLocus(words.data(), wd, hd);
}

JobExtent ChromaticityPlanes::Begin(int32_t w, int32_t h) {
  wd_ = w - 1;
  hd_ = h - 1;
  words_.clear();
  if (wd_ > 0 && hd_ > 0) {
    // The threads plot into surfaces of their own: the starting surface is
    // drawn here while they do.
    if (threads_ > 1) shared_ = std::make_unique<SharedPlanes>(kind_, wd_, hd_, threads_);
    StartSurface(words_, wd_, hd_);
  } else {
    wd_ = hd_ = 0;
  }
  // The planes run even over an empty surface: the progress shows them.
  return {wd_, 256};
}

void ChromaticityPlanes::Row(int32_t g) {
  if (wd_ == 0) return;
  if (shared_)
    shared_->WaitForPlane(g);
  else
    PlotChromaticityPlane(kind_, g, words_.data(), wd_, hd_);
}

void ChromaticityPlanes::End(int32_t planes) {
  if (wd_ == 0) return;
  if (shared_) {
    shared_->Finish(planes, words_.data());
    shared_.reset();
  }
  Show(words_, wd_, hd_);
}

bool RunChromaticityDiagram(FrameHost& host, ChromaticityPlanes& job) {
  if (job.Kind() < 1 || job.Kind() > 3) return false;
  RunJob(host, job, DiagramPlanes);
  return true;
}
