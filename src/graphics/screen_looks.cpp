// Screen-wide looks: colour filter mode, fill, raster wave and overlay picture.
#include "graphics/screen_looks.h"

#include "app/nem_base.h"

namespace nem {

ScreenLooks::ScreenLooks(CNemBase& nem) : nem_(nem) {}
void ScreenLooks::ResetForTitle() {}
void ScreenLooks::Mono(int32_t) {}
void ScreenLooks::Fill(int32_t, int32_t, int32_t) {}
void ScreenLooks::Raster(int32_t) {}
void ScreenLooks::Filter(int32_t, std::string_view, int32_t, int32_t) {}
void ScreenLooks::ApplyFilter(ImageRecord&, int32_t) {}
void ScreenLooks::DrawRaster(const CBuffer&, CBuffer&) {}
void ScreenLooks::StepRaster() {}
void ScreenLooks::DrawOverlay(CBuffer&) {}
void ScreenLooks::StepOverlay() {}
void ScreenLooks::RestoreOverlay(int32_t, std::string_view, int32_t, int32_t) {}
bool ScreenLooks::LoadOverlay(std::string_view) {
  return false;
}

}  // namespace nem
