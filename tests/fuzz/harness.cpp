#include "harness.h"

#include <cstdlib>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

#include "config/config_levels.h"
#include "config/config_reader.h"
#include "config/config_reader_state.h"
#include "filebase/area_output_common.h"
#include "foundation/desc_store.h"
#include "foundation/file_base_state.h"
#include "foundation/line_reader.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/dir_cache.h"
#include "services/log_file.h"
#include "services/semaphores.h"
#include "template/banner_font.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path path;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "tbfuzz.XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path = tmpl;
    fs::current_path(path);
  }
  ~Scratch() {
    std::error_code ec;
    fs::current_path(path.parent_path(), ec);
    fs::remove_all(path, ec);
  }
};

constexpr int64_t kStartTime = 1700000000;  // 2023-11-14
int64_t g_idle_now = kStartTime;
int64_t IdleNow() { return g_idle_now; }
void IdlePause(int) { g_idle_now += 3600; }
void NoLog(char, std::string_view) {}

}  // namespace

const fs::path& FuzzScratch() {
  static Scratch scratch;
  return scratch.path;
}

void ClearScratch() {
  const fs::path& dir = FuzzScratch();
  std::error_code ec;
  fs::current_path(dir, ec);
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::error_code rm;
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, rm);
    fs::remove_all(entry.path(), rm);
  }
}

void WriteScratchFile(const std::string& relative, std::string_view bytes) {
  const fs::path p = FuzzScratch() / relative;
  fs::create_directories(p.parent_path());
  FILE* f = std::fopen(p.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
  InvalidateDirCache();  // the file was made behind the file layer's back
}

Settings FreshRunState() {
  if (LogState().file.IsOpen()) CloseFileChecked(LogState().file);
  LogState() = LogFileRec{};
  DescStoreFile() = DosFile{};
  OutputWriteFailed() = false;
  Run() = RunState{};
  Hooks().write_log_line = NoLog;
  ClearScratch();
  InvalidateDirCache();
  Settings cfg;
  cfg.platform_bits = kPlatformOs2 | kPlatformOs2Build;
  cfg.start_unix_time = kStartTime;
  return cfg;
}

IdleTime FuzzIdleTime() {
  g_idle_now = kStartTime;
  IdleTime idle;
  idle.clock.now = IdleNow;
  idle.clock.pause_ms = IdlePause;
  return idle;
}

void SplitAtNul(const uint8_t* data, size_t size, std::string& head, std::string& tail,
                bool& has_tail) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  has_tail = nul != std::string_view::npos;
  head = std::string(all.substr(0, has_tail ? nul : all.size()));
  tail = has_tail ? std::string(all.substr(nul + 1)) : std::string();
}
