// The system screens when none exists: no screen starts and each run reports -1.
#pragma once

#include "core/modes.h"

namespace nem {

class NullModes final : public IModes {
 public:
  using IModes::Run;
  int Run(ModeId, int) override { return -1; }
  bool Exists(ModeId) const override { return false; }
  int QuickSave() override { return -1; }
  int QuickLoad() override { return -1; }
  void DisplayModeChanged(int) override {}
};

}  // namespace nem
