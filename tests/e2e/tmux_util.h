// Programs on a real terminal: a tmux server of its own runs one 80 x 25 session without a
// status line; keys go in through send-keys, the screen comes back through capture-pane.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "test_util.h"

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// Waits until `done` holds, 30 s at the most (a loaded machine answers slowly); whether it does.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A text in single quotes for the shell.
inline std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// One tmux server (its own socket, named from `name`, the process and a serial) holding the
// session "t"; the server ends with the object.
class TmuxServer {
 public:
  explicit TmuxServer(const std::string& name) {
    static int serial = 0;
    socket_ = name + std::to_string(getpid()) + "_" + std::to_string(serial++);
  }
  ~TmuxServer() { Tmux("kill-server"); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // Starts the session running the shell words `command` in `folder` (empty: the current
  // folder); the configuration file `conf` gets "set -g status off" and the `more_conf` lines.
  void Start(const std::filesystem::path& conf, const std::string& folder,
             const std::string& command, const std::string& more_conf = "") const {
    WriteFileBytes(conf, "set -g status off\n" + more_conf);
    const std::string in = folder.empty() ? "" : " -c " + ShellQuote(folder);
    Tmux("-f " + ShellQuote(conf.string()) + " new-session -d -x 80 -y 25 -s t" + in + " " +
         command);
  }
  std::string Tmux(const std::string& args) const {
    return ShellOutput("TERM=xterm tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string Screen() const { return Tmux("capture-pane -p -t t"); }
  void Keys(const std::string& keys) const { Tmux("send-keys -t t " + keys); }
  void Literal(const std::string& text) const { Tmux("send-keys -t t -l " + ShellQuote(text)); }

 private:
  std::string socket_;
};
