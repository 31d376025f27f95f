/*
 * Gives the desktop program its process-level helpers: path resolution, the check for a game
 * folder, a watch for termination signals, and a drawn icon. The signal handler only sets an
 * atomic flag, which the program has to poll through TerminationWatch. The other functions keep no
 * state between calls.
 */
#include "platform/desktop_program.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace nem::platform {

// Works on the text alone, without asking the file system, so symbolic links are not resolved.
// "/games/a" with "../b" gives "/games/b", and a ".." at the root is dropped. The result starts
// with "/" in any case, so `base` should be absolute.
std::string AbsoluteFolder(std::string_view base, std::string_view path) {
  std::string joined =
      !path.empty() && path.front() == '/' ? std::string(path) : std::string(base) + "/" + std::string(path);
  std::vector<std::string> parts;
  size_t i = 0;
  // Without a further slash the end of the string stands in for one, so the last part is handled
  // too and i then passes the end.
  while (i <= joined.size()) {
    const size_t slash = std::min(joined.find('/', i), joined.size());
    const std::string part = joined.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

Result<std::string> ResolveGameFolder(const Invocation& how, const std::vector<std::string>& args) {
  // Hands the overload two file tests, one for a folder and one for a regular file this process
  // may execute. stat follows symbolic links, so a link to either one counts.
  return ResolveGameFolder(
      how, args,
      [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      },
      [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
      });
}

namespace {
// Written by the signal handler, read by the message pump: the only state a handler can reach.
std::atomic<bool> g_termination_requested{false};
// A signal handler may touch only lock-free atomics: a lock could be held by the very thread it
// interrupts.
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Shared by all watches, so only one may exist at a time; a second would overwrite the saved
// actions with the first one's handler.
struct sigaction g_previous[std::size(kSignals)];

extern "C" void OnTerminationSignal(int) {
  g_termination_requested.store(true);
}
}  // namespace

TerminationWatch::TerminationWatch() {
  // Cleared before the handlers go in, so a signal that arrives right after installation is not
  // lost.
  g_termination_requested.store(false);
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Restartable system calls resume after the handler instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationWatch::~TerminationWatch() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool TerminationWatch::requested() const {
  return g_termination_requested.load();
}

// A round badge: a deep blue disc with a lighter rim and a white "N" of three strokes,
// antialiased by covering each pixel with 4 x 4 samples.
std::vector<uint32_t> ProgramIcon(int32_t size) {
  size = std::clamp(size, 8, 512);
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);
  const double s = size;
  const double radius = s * 0.47, rim = s * 0.06, stroke = s * 0.085;
  const double left = s * 0.32, right = s * 0.68, top = s * 0.28, bottom = s * 0.72;
  const auto in_stroke = [&](double x, double y) {
    if (y < top || y > bottom) return false;
    if (std::abs(x - left) <= stroke / 2 || std::abs(x - right) <= stroke / 2) return true;
    // The diagonal from the top of the left stroke to the bottom of the right one.
    const double t = (y - top) / (bottom - top);
    const double dx = x - (left + t * (right - left));
    const double slope = (right - left) / (bottom - top);
    // The square root turns half the stroke's thickness, measured across the slanted line, into a
    // horizontal distance. With slope 0.36 / 0.44 the factor is about 1.29.
    return std::abs(dx) <= stroke / 2 * std::sqrt(1 + slope * slope) && x >= left && x <= right;
  };
  for (int32_t py = 0; py < size; ++py) {
    for (int32_t px = 0; px < size; ++px) {
      double a = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double x = px + (sx + 0.5) / 4, y = py + (sy + 0.5) / 4;
          const double d = std::hypot(x - s / 2, y - s / 2);
          if (d > radius) continue;
          double cr = 40, cg = 70, cb = 160;  // the disc, lighter towards the top
          cr += 50 * (1 - y / s);
          cg += 60 * (1 - y / s);
          cb += 70 * (1 - y / s);
          if (d > radius - rim) cr = 150, cg = 180, cb = 235;
          if (in_stroke(x, y)) cr = cg = cb = 255;
          a += 1;
          r += cr;
          g += cg;
          b += cb;
        }
      }
      if (a == 0) continue;
      // Averages over the covered samples only, so edge pixels keep their full colour and just the
      // alpha falls: 8 of 16 samples give alpha 128.
      const auto channel = [&](double sum) { return static_cast<uint32_t>(std::lround(sum / a)); };
      const uint32_t alpha = static_cast<uint32_t>(std::lround(a * 255 / 16));
      pixels[static_cast<size_t>(py) * size + px] =
          alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
  }
  return pixels;
}

}  // namespace nem::platform
