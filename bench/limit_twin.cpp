// The limit twin of a measured run: the run's file I/O and nothing else, so that the run can be
// set against the least time any program doing its work could take on this machine.
//
//   limit_twin [--read DIR] [--writes PLAN --into DIR [--prepare]] [--durability RULE]
//
// --read DIR    reads every directory below DIR, stats every entry and reads every list
//               (FILES.BBS in any case) whole, as the run reads the file base;
// --writes PLAN writes the files the run wrote, under --into DIR (a shadow tree, so that the
//               base stays as the run left it). PLAN has one line per file: "replace SIZE PATH"
//               for a file the run made or replaced, "append SIZE PATH" for one it appended to
//               (its log). A replaced file is written whole under a temporary name beside it
//               and renamed over it, under the durability rule; an appended one gets SIZE bytes
//               at its end;
// --prepare     makes the shadow tree's directories and files (whole, unflushed) once, before
//               the measured runs, so that they replace existing files as the run does;
// --durability  when the replaced files' bytes are flushed before their renames:
//               "queue:W:N" (the run's rule, "queue:64:8" unless told otherwise: each
//               temporary written and closed goes to N flush threads, each of which opens one
//               file at a time, fsyncs and closes it; the program's own thread renames the
//               files in the order they were written, each once its flush is over, and waits
//               for the oldest when W are pending; the file each rename replaces is held open
//               across it and closed by a flush thread, as the run does),
//               "fsync" (each file flushed, then renamed, in line),
//               "group:N" (N temporaries written, one syncfs, then their N renames, each
//               replaced file held across its rename and let go on one of 8 threads, as the
//               run does; "group:0" all of them), "range:N" (N temporaries written, each one's write-back started
//               as it is closed, then each fdatasync'ed, then their N renames),
//               "none" (never flushed).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Write {
  bool append = false;
  long long size = 0;
  std::string path;  // below the shadow tree
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "limit_twin: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

bool IsList(const char* name) { return strcasecmp(name, "files.bbs") == 0; }

std::vector<char>& Buffer() {
  static std::vector<char> buffer(1 << 20, 'x');
  return buffer;
}

void ReadWhole(int dir_fd, const char* name) {
  const int fd = openat(dir_fd, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(std::string("open ") + name);
  std::vector<char>& buf = Buffer();
  while (read(fd, buf.data(), buf.size()) > 0) {
  }
  close(fd);
}

// Whether the file system of the open directory `fd` leaves its end-of-directory position
// (which no name has) in the last name's offset, as ext2/3/4 do: a read that shows it is the
// directory's last, and the closing read that returns nothing is not needed.
bool EndIsMarked(int fd) {
  struct statfs fs {};
  return fstatfs(fd, &fs) == 0 && fs.f_type == 0xEF53;
}
constexpr uint64_t kEndOfDirectory = 0x7FFFFFFFFFFFFFFF;

// Every entry below the directory stat'ed, every list read. Each directory is read in one
// block sized to it (twice its size on disk, 32 KiB to 4 MiB), as the run reads it.
void ReadTree(int dir_fd, const std::string& path, bool end_marked) {
  struct stat dir_st {};
  if (fstat(dir_fd, &dir_st) != 0) Die("stat " + path);
  const auto dir_size = static_cast<std::size_t>(std::max<off_t>(dir_st.st_size, 0));
  std::vector<char> block(std::clamp(dir_size * 2 + (std::size_t{32} << 10),
                                     std::size_t{32} << 10, std::size_t{4} << 20));
  std::vector<std::string> names;
  while (true) {
    const ssize_t got = getdents64(dir_fd, block.data(), block.size());
    if (got < 0) Die("read " + path);
    if (got == 0) break;
    uint64_t next = 0;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(block.data() + at);
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.emplace_back(e->d_name);
      next = static_cast<uint64_t>(e->d_off);
      at += e->d_reclen;
    }
    if (end_marked && next == kEndOfDirectory) break;
  }
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(dir_fd, name.c_str(), &st, 0) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const int sub = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub < 0) Die("open " + path + "/" + name);
      ReadTree(sub, path + "/" + name, end_marked);
    } else if (S_ISREG(st.st_mode) && IsList(name.c_str())) {
      ReadWhole(dir_fd, name.c_str());
    }
  }
  close(dir_fd);
}

std::vector<Write> ReadPlan(const std::string& plan) {
  std::ifstream in(plan);
  if (!in) Die("open " + plan);
  std::vector<Write> writes;
  std::string kind;
  Write w;
  while (in >> kind >> w.size && std::getline(in >> std::ws, w.path)) {
    w.append = kind == "append";
    writes.push_back(w);
  }
  return writes;
}

void WriteBytes(int fd, long long size, const std::string& path) {
  std::vector<char>& buf = Buffer();
  while (size > 0) {
    const std::size_t n = size < static_cast<long long>(buf.size()) ? static_cast<std::size_t>(size) : buf.size();
    const ssize_t done = write(fd, buf.data(), n);
    if (done <= 0) Die("write " + path);
    size -= done;
  }
}

void MakeParents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0777) != 0 && errno != EEXIST)
      Die("mkdir " + path.substr(0, slash));
  }
}

std::string TemporaryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".twin";
}

void RenameAll(const std::vector<Write>& writes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (rename(TemporaryOf(writes[i].path).c_str(), writes[i].path.c_str()) != 0)
      Die("rename " + writes[i].path);
}

// Replaced files a flush thread may hold for letting go, per thread, as the run does.
constexpr std::size_t kHeldPerThread = 4;
// The run's flush threads where the limit of open files allows.
constexpr std::size_t kReleaseThreads = 8;

// Threads that let go of replaced files, as the run's flush threads do for renames made in a
// group: each rename's replaced file is held open across it and closed on one of them, which
// then bears the freeing of its blocks (a wait for the disk where freed blocks are discarded).
class Releaser {
 public:
  explicit Releaser(std::size_t threads) : threads_(threads) {
    for (std::size_t t = 0; t < threads; ++t)
      pool_.emplace_back([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
          work_.wait(lock, [&] { return stop_ || !to_close_.empty(); });
          if (to_close_.empty()) return;
          const int fd = to_close_.front();
          to_close_.pop_front();
          lock.unlock();
          close(fd);
          lock.lock();
        }
      });
  }
  ~Releaser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : pool_) t.join();
  }
  // Renames the temporary of `w` over it, its replaced file let go by a thread.
  void Rename(const Write& w) {
    int old = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (to_close_.size() < threads_ * kHeldPerThread)
        old = open(w.path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }
    if (rename(TemporaryOf(w.path).c_str(), w.path.c_str()) != 0) Die("rename " + w.path);
    if (old < 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      to_close_.push_back(old);
    }
    work_.notify_one();
  }

 private:
  std::size_t threads_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<int> to_close_;
  bool stop_ = false;
  std::vector<std::thread> pool_;
};

enum class Flush { kNone, kEach, kStart };

// Writes the replaced files of one batch under their temporary names; each flushed (kEach) or
// its write-back started (kStart) before it is closed.
void WriteTemporaries(const std::vector<Write>& writes, std::size_t from, std::size_t to,
                      Flush flush) {
  for (std::size_t i = from; i < to; ++i) {
    const std::string temp = TemporaryOf(writes[i].path);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Die("create " + temp);
    WriteBytes(fd, writes[i].size, temp);
    if (flush == Flush::kEach && fsync(fd) != 0) Die("fsync " + temp);
    if (flush == Flush::kStart && sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0)
      Die("sync_file_range " + temp);
    if (close(fd) != 0) Die("close " + temp);
  }
}

void FlushByName(const std::string& path, bool data_only) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die("open " + path);
  if ((data_only ? fdatasync(fd) : fsync(fd)) != 0) Die("fsync " + path);
  close(fd);
}

// The run's commit queue: `threads` flush threads, renames in order on this thread, at most
// `most` pending.
void ReplaceQueued(const std::vector<Write>& writes, std::size_t most, std::size_t threads) {
  std::mutex mutex;
  std::condition_variable work, flushed;
  std::deque<std::size_t> to_flush;
  std::deque<int> to_close;  // replaced files, held across their renames
  std::vector<char> done(writes.size(), 0);
  bool stop = false;
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        work.wait(lock, [&] { return stop || !to_flush.empty() || !to_close.empty(); });
        if (!to_close.empty()) {
          const int fd = to_close.front();
          to_close.pop_front();
          lock.unlock();
          close(fd);
          lock.lock();
          continue;
        }
        if (to_flush.empty()) return;
        const std::size_t i = to_flush.front();
        to_flush.pop_front();
        lock.unlock();
        FlushByName(TemporaryOf(writes[i].path), false);
        lock.lock();
        done[i] = 1;
        flushed.notify_all();
      }
    });
  std::size_t head = 0;  // the oldest file not yet renamed
  auto rename_head = [&](bool wait) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (!done[head]) {
        if (!wait) return false;
        flushed.wait(lock, [&] { return done[head] != 0; });
      }
    }
    // As the run does: the file replaced is let go by a flush thread, which then bears the
    // freeing of its blocks (a wait for the disk where freed blocks are discarded).
    int old = open(writes[head].path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    RenameAll(writes, head, head + 1);
    ++head;
    if (old >= 0) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (to_close.size() < threads * kHeldPerThread) {
          to_close.push_back(old);
          old = -1;
        }
      }
      if (old >= 0) close(old);
      else work.notify_one();
    }
    return true;
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    WriteTemporaries(writes, i, i + 1, Flush::kNone);
    while (head < i && rename_head(false)) {
    }
    while (i - head >= most) rename_head(true);
    {
      std::lock_guard<std::mutex> lock(mutex);
      to_flush.push_back(i);
    }
    work.notify_one();
  }
  while (head < writes.size()) rename_head(true);
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  work.notify_all();
  for (std::thread& t : pool) t.join();
}

void Replace(const std::vector<Write>& writes, const std::string& rule, const std::string& root) {
  if (rule == "fsync" || rule == "none") {
    for (std::size_t i = 0; i < writes.size(); ++i) {
      WriteTemporaries(writes, i, i + 1, rule == "fsync" ? Flush::kEach : Flush::kNone);
      RenameAll(writes, i, i + 1);
    }
    return;
  }
  if (rule.rfind("queue:", 0) == 0) {
    char* end = nullptr;
    const std::size_t most = std::strtoul(rule.c_str() + 6, &end, 10);
    const std::size_t threads = *end == ':' ? std::strtoul(end + 1, nullptr, 10) : 0;
    if (most == 0 || threads == 0) {
      errno = EINVAL;
      Die("durability " + rule);
    }
    ReplaceQueued(writes, most, threads);
    return;
  }
  const bool range = rule.rfind("range:", 0) == 0;
  if (!range && rule.rfind("group:", 0) != 0) {
    errno = EINVAL;
    Die("durability " + rule);
  }
  std::size_t group = std::strtoul(rule.c_str() + 6, nullptr, 10);
  if (group == 0) group = writes.size();
  const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) Die("open " + root);
  Releaser releaser(kReleaseThreads);
  for (std::size_t from = 0; from < writes.size(); from += group) {
    const std::size_t to = std::min(writes.size(), from + group);
    WriteTemporaries(writes, from, to, range ? Flush::kStart : Flush::kNone);
    if (range) {
      for (std::size_t i = from; i < to; ++i) FlushByName(TemporaryOf(writes[i].path), true);
    } else if (syncfs(root_fd) != 0) {
      Die("syncfs " + root);
    }
    for (std::size_t i = from; i < to; ++i) releaser.Rename(writes[i]);
  }
  close(root_fd);
}

}  // namespace

int main(int argc, char** argv) {
  std::string read_dir, plan, into, rule = "queue:64:8";
  bool prepare = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--read" && has_value) read_dir = argv[++i];
    else if (arg == "--writes" && has_value) plan = argv[++i];
    else if (arg == "--into" && has_value) into = argv[++i];
    else if (arg == "--durability" && has_value) rule = argv[++i];
    else if (arg == "--prepare") prepare = true;
    else {
      std::fprintf(stderr, "usage: limit_twin [--read DIR] [--writes PLAN --into DIR [--prepare]] "
                           "[--durability queue:W:N|fsync|group:N|range:N|none]\n");
      return 2;
    }
  }
  if (!read_dir.empty()) {
    const int fd = open(read_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Die("open " + read_dir);
    ReadTree(fd, read_dir, EndIsMarked(fd));
  }
  if (plan.empty()) return 0;
  if (into.empty()) {
    errno = EINVAL;
    Die("--writes without --into");
  }
  std::vector<Write> replaced, appended;
  for (Write& w : ReadPlan(plan)) {
    w.path = into + "/" + w.path;
    (w.append ? appended : replaced).push_back(w);
  }
  if (prepare) {
    for (const std::vector<Write>* list : {&replaced, &appended}) {
      for (const Write& w : *list) {
        MakeParents(w.path);
        const int fd = open(w.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) Die("create " + w.path);
        if (!w.append) WriteBytes(fd, w.size, w.path);
        close(fd);
      }
    }
    return 0;
  }
  Replace(replaced, rule, into);
  for (const Write& w : appended) {
    const int fd = open(w.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) Die("open " + w.path);
    WriteBytes(fd, w.size, w.path);
    close(fd);
  }
  return 0;
}
