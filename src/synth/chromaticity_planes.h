// The chromaticity diagram as a job: planes G = 0 .. 255 are its rows, over a
// surface of (W - 1) x (H - 1) words that starts white with the spectral
// locus. With more than one thread the planes are shared out (SharedPlanes),
// the surface is drawn while they plot, and each row waits for its plane;
// the progress and the events stay on the frame's thread, and the pixels
// are those of the single loop. Runs under
// DiagramPlanes: the image buffers are left as they were, and what the plot
// drew is handed to Show.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "colour/chromaticity.h"
#include "image/frame.h"

class ChromaticityPlanes : public FrameJob {
 public:
  // kind 1 "CIE 1931", 2 "CIE sRGB D50 ", 3 "CIE sRGB D65".
  ChromaticityPlanes(int32_t kind, int32_t threads) : kind_(kind), threads_(threads) {}
  ~ChromaticityPlanes();

  JobExtent Begin(int32_t w, int32_t h) override;
  void Row(int32_t g) override;
  void End(int32_t planes) override;

  int32_t Kind() const { return kind_; }
  const std::vector<uint32_t>& Words() const { return words_; }
  int32_t SurfaceWidth() const { return wd_; }
  int32_t SurfaceHeight() const { return hd_; }

 protected:
  // The surface the plot starts from, wd x hd words (both at least 1).
  virtual void StartSurface(std::vector<uint32_t>& words, int32_t wd, int32_t hd);
  // The finished plot; only for a drawable surface.
  virtual void Show(const std::vector<uint32_t>& /*words*/, int32_t /*wd*/, int32_t /*hd*/) {}

 private:
  int32_t kind_, threads_;
  int32_t wd_ = 0, hd_ = 0;
  std::vector<uint32_t> words_;
  std::unique_ptr<SharedPlanes> shared_;
};

// Draws the diagram in the frame; false for an unknown kind (nothing runs).
bool RunChromaticityDiagram(FrameHost& host, ChromaticityPlanes& job);
