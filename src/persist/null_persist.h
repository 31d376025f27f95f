// The persistence that reads and writes nothing: the default settings hold.
#pragma once

#include "core/persist.h"

namespace nem {

class NullPersistence final : public IPersistence {
 public:
  void LoadSystemFile() override {}
  void SaveSystemFile() override {}
  void LoadGlobalFile() override {}
  void SaveGlobalFile() override {}
  void LoadReadText() override {}
  void SaveReadText() override {}
  void BuildSlotList() override {}
};

}  // namespace nem
