// What a panel's handler needs from the main window to run an operation's
// whole road: the frame, then the statistics of WorkImage, then auto-memorise.
#pragma once

#include <cstdint>

#include "image/frame.h"
#include "image/statistics.h"

class ImageCommands {
 public:
  virtual FrameHost& Frame() = 0;
  virtual void ComputeStatistics(StatisticsOf buffer) = 0;
  virtual bool AutoMemoriseOn() = 0;                   // CkMem checked
  virtual void MemoriseResult() = 0;
  virtual void RecallOriginal() = 0;

 protected:
  ~ImageCommands() = default;
};

// What a handler does after the frame has run.
enum class AfterOperation {
  StatisticsAndMemorise,  // the usual road
  StatisticsOnly,         // never memorises, whatever CkMem says
  Nothing,
};

// The handler's steps once the frame has run: the statistics of WorkImage,
// then the memorise step when the operation takes it and CkMem is checked.
inline void FinishOperation(ImageCommands& commands, AfterOperation after) {
  if (after == AfterOperation::Nothing) return;
  commands.ComputeStatistics(StatisticsOf::Work);
  if (after == AfterOperation::StatisticsAndMemorise && commands.AutoMemoriseOn())
    commands.MemoriseResult();
}
