// Picture files: name resolution, the shared decoding buffers and the decoders.
#pragma once

namespace nem {

class CNemBase;

class ImageLoader {
 public:
  explicit ImageLoader(CNemBase& nem) : nem_(nem) {}
  bool AllocateBuffers() { return true; }
  void FreeBuffers() {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
