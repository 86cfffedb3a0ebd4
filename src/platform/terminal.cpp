#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/key_decoder.h"
#include "platform/screen.h"
#include "platform/screen_render.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRefreshMs = 50;
constexpr char kEnterSeq[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kMouseOnSeq[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOffSeq[] = "\x1b[?1006l\x1b[?1000l";
// Given back on every ending, also from a signal handler (so a fixed byte string).
constexpr char kLeaveSeq[] = "\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// The batching thread: draws what changed at most every kRefreshMs while the terminal is
// taken. Owned by the terminal's state; stopped (and joined) before the terminal is given back
// and at the latest when the state goes.
struct RenderThread {
  std::thread thread;
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;

  RenderThread() = default;
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;
  ~RenderThread() { Stop(); }
  void Start(void (*draw_when_due)());
  void Stop();
};

// Everything the driver keeps about the terminal, in one place.
struct TerminalState {
  int forced_headless = -1;  // -1 not forced, 0 or 1
  int stdout_is_tty = -1;    // cached isatty(1)

  // Read by the signal handlers and by the batching thread (lock-free atomics are safe in
  // both).
  std::atomic<int> active{0};
  std::atomic<int> suspended{0};
  std::atomic<int> output_dead{0};
  std::atomic<bool> full_redraw{false};

  int in_fd = -1;  // -1: no input possible
  bool input_closed = false;
  struct termios saved_termios {};
  bool have_termios = false;
  bool mouse_on = false;
  bool exit_hook_set = false;

  // Rendering: one at a time, from the main thread or the batching thread.
  std::mutex render_lock;
  RenderState render;
  ScreenModel snapshot;  // the screen as taken for the current drawing
  uint64_t drawn_generation = ~uint64_t{0};
  Clock::time_point last_draw;

  // Input.
  KeyDecoder decoder;
  Clock::time_point last_byte;
  std::deque<InputEvent> script;
  void (*script_tap)() = nullptr;

  // Last member: stopped first when the state goes, while the rest is still there.
  RenderThread renderer;
};
static_assert(std::atomic<int>::is_always_lock_free);

TerminalState g_term;

void WriteAll(const char* data, size_t len) {
  if (g_term.output_dead) return;
  while (len > 0) {
    ssize_t n = write(STDOUT_FILENO, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      g_term.output_dead = 1;  // the terminal went away
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

void WriteAll(const std::string& s) { WriteAll(s.data(), s.size()); }

void ApplyRawMode() {
  if (!g_term.have_termios) return;
  struct termios raw = g_term.saved_termios;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_lflag |= ISIG;  // Ctrl-C and Ctrl-\ stay signals, so they work while the run is busy
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
#ifdef VSUSP
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z would stop the run with the terminal taken
#endif
  tcsetattr(g_term.in_fd, TCSANOW, &raw);
}

// Draws what changed; the caller holds no lock.
void DrawNow(bool only_when_due) {
  if (!g_term.active || g_term.suspended || g_term.output_dead) return;
  std::lock_guard<std::mutex> guard(g_term.render_lock);
  // Looked at again under the lock: the batching thread may have passed the test above just
  // before the main thread gave the terminal to a child or back to the shell.
  if (!g_term.active || g_term.suspended || g_term.output_dead) return;
  if (only_when_due && Clock::now() - g_term.last_draw < std::chrono::milliseconds(kRefreshMs))
    return;
  bool full = g_term.full_redraw.exchange(false);
  if (!full && ScreenGeneration() == g_term.drawn_generation) return;
  ScreenModel& now = g_term.snapshot;
  ScreenSnapshot(now);
  if (full) g_term.render.valid = false;
  WriteAll(RenderScreen(g_term.render, now));
  g_term.drawn_generation = now.generation;
  g_term.last_draw = Clock::now();
}

void RenderThread::Start(void (*draw_when_due)()) {
  // The thread takes no signals: they reach the main thread and wake its key waits.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  stop = false;
  thread = std::thread([this, draw_when_due] {
    std::unique_lock<std::mutex> guard(lock);
    while (!stop) {
      wake.wait_for(guard, std::chrono::milliseconds(kRefreshMs));
      if (stop) break;
      guard.unlock();
      draw_when_due();
      guard.lock();
    }
  });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void RenderThread::Stop() {
  if (!thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    stop = true;
  }
  wake.notify_all();
  thread.join();
}

// A crash: give the terminal back, then let the signal do what it does by default.
void CrashHandler(int sig) {
  if (g_term.active) {
    ssize_t ignored = write(STDOUT_FILENO, kLeaveSeq, sizeof kLeaveSeq - 1);
    (void)ignored;
    if (g_term.have_termios) tcsetattr(g_term.in_fd, TCSANOW, &g_term.saved_termios);
    g_term.active = 0;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void WinchHandler(int) { g_term.full_redraw = true; }

// Whoever continued us may have reset the terminal: take raw mode again and redraw.
void ContHandler(int) {
  if (g_term.active && !g_term.suspended) ApplyRawMode();
  g_term.full_redraw = true;
}

// A stop request (kill -TSTP; the Ctrl-Z key itself is switched off): give the terminal back
// while stopped, take it again when continued.
void TstpHandler(int) {
  bool mine = g_term.active && !g_term.suspended;
  if (mine) {
    ssize_t ignored = write(STDOUT_FILENO, kLeaveSeq, sizeof kLeaveSeq - 1);
    (void)ignored;
    if (g_term.have_termios) tcsetattr(g_term.in_fd, TCSANOW, &g_term.saved_termios);
  }
  raise(SIGSTOP);
  if (mine) {
    ApplyRawMode();
    ssize_t ignored = write(STDOUT_FILENO, kEnterSeq, sizeof kEnterSeq - 1);
    if (g_term.mouse_on) ignored = write(STDOUT_FILENO, kMouseOnSeq, sizeof kMouseOnSeq - 1);
    (void)ignored;
  }
  g_term.full_redraw = true;
}

void InstallTerminalSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = CrashHandler;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) sigaction(sig, &sa, nullptr);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = WinchHandler;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = ContHandler;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = TstpHandler;
  sigaction(SIGTSTP, &sa, nullptr);
}

void StopAtExit() { TerminalStop(); }

bool InputPossible() { return g_term.active && !g_term.suspended && g_term.in_fd >= 0 && !g_term.input_closed; }

// Reads what the terminal has sent, waiting up to `timeout_ms` for the first byte.
// False when a signal cut the wait short.
bool PumpInput(int timeout_ms) {
  if (!InputPossible()) return true;
  struct pollfd pfd = {g_term.in_fd, POLLIN, 0};
  int r = poll(&pfd, 1, timeout_ms);
  if (r < 0) return errno != EINTR;
  if (r == 0) return true;
  char buf[256];
  ssize_t n = read(g_term.in_fd, buf, sizeof buf);
  if (n > 0) {
    DecoderFeed(g_term.decoder, std::string_view(buf, static_cast<size_t>(n)));
    g_term.last_byte = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    g_term.input_closed = true;
  }
  return true;
}

// An unfinished sequence that waited long enough is taken as it stands (a lone ESC is Esc).
void SettlePartial() {
  if (DecoderHasPartial(g_term.decoder) &&
      Clock::now() - g_term.last_byte >= std::chrono::milliseconds(kEscSequenceWaitMs))
    DecoderTimeout(g_term.decoder);
}

InputEvent EscEvent() {
  InputEvent ev;
  ev.kind = InputEvent::kKey;
  ev.key = kKeyEsc;
  return ev;
}

}  // namespace

bool TerminalHeadless() {
  if (g_term.forced_headless >= 0) return g_term.forced_headless != 0;
  if (g_term.stdout_is_tty < 0) g_term.stdout_is_tty = isatty(STDOUT_FILENO) ? 1 : 0;
  return g_term.stdout_is_tty == 0;
}

void TerminalForceHeadless(bool headless) { g_term.forced_headless = headless ? 1 : 0; }

void TerminalStart() {
  if (g_term.active || TerminalHeadless()) return;
  if (!isatty(STDOUT_FILENO)) return;  // forced "not headless" in a test: nothing to draw on
  g_term.in_fd = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  g_term.input_closed = false;
  g_term.have_termios = g_term.in_fd >= 0 && tcgetattr(g_term.in_fd, &g_term.saved_termios) == 0;
  if (!g_term.exit_hook_set) {
    std::atexit(StopAtExit);
    g_term.exit_hook_set = true;
  }
  InstallTerminalSignals();
  ApplyRawMode();
  g_term.output_dead = 0;
  WriteAll(kEnterSeq, sizeof kEnterSeq - 1);
  if (g_term.mouse_on) WriteAll(kMouseOnSeq, sizeof kMouseOnSeq - 1);
  g_term.render.valid = false;
  g_term.drawn_generation = ~uint64_t{0};
  g_term.suspended = 0;
  g_term.active = 1;
  DrawNow(false);
  g_term.renderer.Start([] { DrawNow(true); });
}

void TerminalStop() {
  if (!g_term.active) return;
  g_term.renderer.Stop();
  std::lock_guard<std::mutex> guard(g_term.render_lock);
  WriteAll(kLeaveSeq, sizeof kLeaveSeq - 1);
  if (g_term.have_termios) tcsetattr(g_term.in_fd, TCSANOW, &g_term.saved_termios);
  g_term.active = 0;
  g_term.suspended = 0;
}

void TerminalRefresh(bool force) {
  if (force) DrawNow(false);
  else g_term.renderer.wake.notify_all();
}

void TerminalEnableMouse(bool on) {
  if (on == g_term.mouse_on) return;
  g_term.mouse_on = on;
  if (g_term.active && !g_term.suspended) {
    std::lock_guard<std::mutex> guard(g_term.render_lock);
    if (on) WriteAll(kMouseOnSeq, sizeof kMouseOnSeq - 1);
    else WriteAll(kMouseOffSeq, sizeof kMouseOffSeq - 1);
  }
}

bool TerminalCanRead() { return !g_term.script.empty() || InputPossible(); }

bool TerminalActive() { return g_term.active && !g_term.suspended; }

void TerminalBell() {
  if (!TerminalActive()) return;
  std::lock_guard<std::mutex> guard(g_term.render_lock);
  WriteAll("\a", 1);
}

void TerminalSuspend() {
  if (!g_term.active || g_term.suspended) return;
  DrawNow(false);
  std::lock_guard<std::mutex> guard(g_term.render_lock);
  if (g_term.mouse_on) WriteAll(kMouseOffSeq, sizeof kMouseOffSeq - 1);
  WriteAll("\x1b[0m\x1b[?7h\x1b[?25h");
  if (g_term.have_termios) tcsetattr(g_term.in_fd, TCSANOW, &g_term.saved_termios);
  g_term.suspended = 1;
}

void TerminalResume() {
  if (!g_term.active || !g_term.suspended) return;
  {
    std::lock_guard<std::mutex> guard(g_term.render_lock);
    ApplyRawMode();
    WriteAll("\x1b[?7l");
    if (g_term.mouse_on) WriteAll(kMouseOnSeq, sizeof kMouseOnSeq - 1);
    g_term.full_redraw = true;
    g_term.suspended = 0;
  }
  DecoderReset(g_term.decoder);
  DrawNow(false);
}

bool KeyWaiting() {
  uint16_t key;
  return PeekKey(key);
}

bool PeekKey(uint16_t& key) {
  for (const auto& ev : g_term.script)
    if (ev.kind == InputEvent::kKey) {
      key = ev.key;
      return true;
    }
  if (!DecoderHasKey(g_term.decoder)) {
    PumpInput(0);
    SettlePartial();
  }
  for (const auto& ev : g_term.decoder.ready)
    if (ev.kind == InputEvent::kKey) {
      key = ev.key;
      return true;
    }
  return false;
}

void FlushKeys() {
  g_term.script.clear();
  DecoderReset(g_term.decoder);
  if (InputPossible()) tcflush(g_term.in_fd, TCIFLUSH);
}

InputEvent ReadInputEvent(int timeout_ms) {
  DrawNow(false);
  if (!g_term.script.empty()) {
    InputEvent ev = g_term.script.front();
    g_term.script.pop_front();
    if (g_term.script_tap) g_term.script_tap();
    return ev;
  }
  InputEvent ev;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    if (DecoderNext(g_term.decoder, ev)) return ev;
    if (!InputPossible()) {
      if (DecoderHasPartial(g_term.decoder)) {
        DecoderTimeout(g_term.decoder);
        continue;
      }
      return EscEvent();
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    if (DecoderHasPartial(g_term.decoder)) {
      auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_term.last_byte);
      int partial_wait = kEscSequenceWaitMs - static_cast<int>(since.count());
      if (partial_wait < 0) partial_wait = 0;
      if (wait < 0 || partial_wait < wait) wait = partial_wait;
    }
    if (!PumpInput(wait)) return InputEvent{};
    if (g_term.full_redraw) DrawNow(false);
    SettlePartial();
    if (DecoderNext(g_term.decoder, ev)) return ev;
    if (timeout_ms >= 0 && Clock::now() >= deadline && !DecoderHasPartial(g_term.decoder))
      return InputEvent{};
  }
}

void PushScriptedInput(const std::vector<InputEvent>& events) {
  g_term.script.insert(g_term.script.end(), events.begin(), events.end());
}

void PushScriptedKeys(const std::vector<uint16_t>& keys) {
  for (uint16_t k : keys) {
    InputEvent ev;
    ev.kind = InputEvent::kKey;
    ev.key = k;
    g_term.script.push_back(ev);
  }
}

void ClearScriptedInput() { g_term.script.clear(); }

void SetScriptTap(void (*tap)()) { g_term.script_tap = tap; }
