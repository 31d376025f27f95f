#include "app/app_base.h"

#include "platform/sjis.h"

namespace nem {

namespace {
constexpr char kInstanceMutex[] = "_N_E_M_4_1_";

bool ProcessorHasMmx() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("mmx");
#else
  return false;
#endif
}
}  // namespace

CAppBase::CAppBase(platform::Platform& platform, EngineParts parts)
    : platform_(platform), parts_(std::move(parts)) {}

CAppBase::~CAppBase() { ShutdownProgram(); }

bool CAppBase::Startup() {
  auto fail = [&](const char* utf8) {
    Messages(platform_).Warning(Sjis(utf8));
    return false;
  };

  // 1. A second copy ends silently.
  if (!platform_.AcquireInstanceLock(kInstanceMutex)) return false;
  have_lock_ = true;

  // 2. The fine clock when it can do better than 10 ms, else the coarse tick count.
  timer_min_period = platform_.clock().TimerMinPeriod();
  coarse_clock = timer_min_period > 9 ? 1 : 0;
  if (timer_min_period < 10) {
    platform_.clock().BeginPeriod(timer_min_period);
    period_begun_ = true;
  }

  // 3. The processor flag the pixel code reads.
  mmx = ProcessorHasMmx() ? 1 : 0;

  // 5-7. The window, centred by the platform, with the application first in its hook list.
  window_ = std::make_unique<CWindow>(platform_);
  window_->AddHook(this);
  if (!window_->Create(Sjis(NEM_TITLE))) return fail("ウィンドウの作成に失敗しました。");

  // 9. The input manager on a 1280 x 720 pointer area.
  input_ = std::make_unique<CKeyManager>(platform_);
  if (!input_->Init()) return fail("キーマネージャークラスの初期化に失敗しました。");
  input_->SetPointerArea(1280, 720);

  // 11-12. The engine core.
  nem_ = std::make_unique<CNemBase>(*this, parts_);
  if (!nem_->Init(*input_)) return false;

  // 13. Hooks run in the order application, engine, input manager.
  window_->AddHook(nem_.get());
  window_->AddHook(input_.get());

  // 14. Show the window.
  platform_.display().ShowWindow(true);
  platform_.display().BringToFront();
  platform_.display().StopTextInput();
  state = 1;
  return true;
}

int CAppBase::Main() {
  if (Startup()) nem_->Run();
  ShutdownProgram();
  return 0;
}

// The reverse of the start-up: window, input manager (its pointer thread stops), lock, engine,
// timer period.
void CAppBase::ShutdownProgram() {
  if (window_) {
    if (nem_) window_->RemoveHook(nem_.get());
    if (input_) window_->RemoveHook(input_.get());
    window_->RemoveHook(this);
  }
  window_.reset();
  input_.reset();
  if (have_lock_) {
    platform_.ReleaseInstanceLock();
    have_lock_ = false;
  }
  nem_.reset();
  if (period_begun_) {
    platform_.clock().EndPeriod(timer_min_period);
    period_begun_ = false;
  }
}

}  // namespace nem
