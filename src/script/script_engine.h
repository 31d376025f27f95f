// The scenario interpreter with its tables.
#pragma once

namespace nem {

class CNemBase;

class ScriptEngine {
 public:
  explicit ScriptEngine(CNemBase& nem) : nem_(nem) {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
