#include "platform/commit_queue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dos_errors.h"

namespace {

// More pending commits than this make the next one wait for the oldest: the bytes not yet on
// the disk, and the temporary files a kill would leave behind, stay bounded.
constexpr std::size_t kMostPending = 64;

// A flush thread's result for a file it could not open to flush: the program's thread flushes
// it.
constexpr int kFlushInLine = 1;

// The number of flush threads. Flushes made at the same time share the disk's work (a journal
// commits them together, the block layer merges their cache flushes, the disk's queue stays
// full), so several threads put files on the disk faster than one, while each file still
// waits for its own flush: its bytes and its inode, nothing of any other program. Each thread
// holds one descriptor while it flushes: under a low limit of open files fewer threads run, so
// that the run's own files always find a descriptor.
constexpr std::size_t kMostFlushThreads = 8;
// Replaced files waiting for a flush thread to let them go, per thread (see CloseLater).
constexpr std::size_t kHeldPerThread = 4;

std::size_t FlushThreads() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return kMostFlushThreads;
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur) / 32, 1,
                                 kMostFlushThreads);
}

// Opens the finished file, flushes it to the disk and closes it. 0, kFlushInLine when it could
// not be opened for want of a descriptor, or minus a DOS error code.
int FlushFile(const std::string& path, bool in_line) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return !in_line && (errno == EMFILE || errno == ENFILE) ? kFlushInLine
                                                            : -DosErrorFromErrno(errno);
  int result = fsync(fd) == 0 ? 0 : -DosErrorFromErrno(errno);
  if (close(fd) != 0 && result == 0) result = -DosErrorFromErrno(errno);
  return result;
}

std::string UpperLeaf(std::string_view leaf) {
  std::string upper(leaf);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string DirOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

struct DirId {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool operator==(const DirId& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};

DirId IdOf(const std::string& host_dir) {
  DirId id;
  struct stat st {};
  if (stat(host_dir.empty() ? "." : host_dir.c_str(), &st) != 0) return id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.known = true;
  return id;
}

struct Name {
  DirId dir;
  std::string upper_leaf;
};

struct Item {
  PendingCommit commit;
  std::vector<Name> names;
  int flush_result = 0;              // written by the flush thread before `flushed`
  std::atomic<bool> flushed{false};  // its flush is over (set under the queue's lock)
};

// The names of a commit with their directories' identities; names in one directory (the
// temporary file beside its target) cost one look at it, and none in the directory whose
// identity the commit brings.
std::vector<Name> NamesOf(const PendingCommit& commit) {
  std::vector<Name> names;
  std::string last_dir;
  DirId last_id;
  DirId known;
  if (!commit.known_dir.empty()) {
    known.device = static_cast<dev_t>(commit.known_device);
    known.inode = static_cast<ino_t>(commit.known_inode);
    known.known = true;
  }
  for (const std::string& path : commit.names) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = DirOf(path);
    if (names.empty() || dir != last_dir) {
      last_dir = dir;
      last_id = known.known && dir == commit.known_dir ? known : IdOf(dir);
    }
    names.push_back({last_id, UpperLeaf(slash == std::string::npos ? path : path.substr(slash + 1))});
  }
  return names;
}

// The flush threads and the pending commits. Only the program's own thread queues and
// completes, and only it looks at the pending commits: it takes the lock only to hand a file
// to the flush threads and to wait for a flush. The flush threads only open, flush and close
// the files, in any order, and mark each file flushed.
class Queue {
 public:
  ~Queue() { StopWorkers(); }

  // Ends the flush threads once they have flushed what they were given; the next commit starts
  // them anew.
  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_worker_.notify_all();
    for (std::thread& worker : workers_)
      if (worker.joinable()) worker.join();
    workers_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
  }

  void Add(PendingCommit commit) {
    auto item = std::make_shared<Item>();
    item->names = NamesOf(commit);
    item->commit = std::move(commit);
    StartWorkers();
    pending_.push_back(item);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      to_flush_.push_back(item);
    }
    wake_worker_.notify_one();
  }

  std::size_t Count() const { return pending_.size(); }

  // Completes the head of the queue; with `wait`, waits for its flush. False when the queue is
  // empty or (without `wait`) the head is still being flushed.
  bool CompleteHead(bool wait) {
    if (pending_.empty()) return false;
    std::shared_ptr<Item> item = pending_.front();
    if (!item->flushed.load(std::memory_order_acquire)) {
      if (!wait) return false;
      std::unique_lock<std::mutex> lock(mutex_);
      flushed_.wait(lock, [&] { return item->flushed.load(std::memory_order_acquire); });
    }
    pending_.pop_front();
    if (item->flush_result == kFlushInLine) item->flush_result = FlushFile(item->commit.temp, true);
    // Taken off the queue first: a completion that leads to another one (its outcome logged)
    // goes on with the next commit, never this one again.
    const int result = item->commit.complete ? item->commit.complete(item->flush_result)
                                             : item->flush_result;
    if (item->commit.done) item->commit.done(result);
    return true;
  }

  // The number of commits from the head up to and including the last that `matches`.
  template <typename Matches>
  std::size_t CountThroughLast(Matches matches) const {
    std::size_t through = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i)
      for (const Name& name : pending_[i]->names)
        if (matches(name)) through = i + 1;
    return through;
  }

  bool AnyLeaf(const std::string& upper_leaf) const {
    for (const auto& item : pending_)
      for (const Name& name : item->names)
        if (name.upper_leaf == upper_leaf) return true;
    return false;
  }

  // Has a flush thread close the descriptor, woken for it; closes it at once when no thread
  // runs or four per thread wait (the descriptors kept stay few). A group of renames made
  // together (the index pages at a run's end) so hands each replaced file to the threads as it
  // goes, with no flush to wake them: where freed blocks are discarded, letting go of a file
  // waits for the disk, and on a busy disk for long.
  bool WouldCloseLater() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !workers_.empty() && to_close_.size() < workers_.size() * kHeldPerThread;
  }

  void CloseLater(int fd) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!workers_.empty() && to_close_.size() < workers_.size() * kHeldPerThread) {
        to_close_.push_back(fd);
        fd = -1;
      }
    }
    if (fd >= 0) close(fd);
    else wake_worker_.notify_one();
  }

 private:
  void StartWorkers() {
    if (!workers_.empty()) return;
    // The flush threads take no signal: the program's own thread handles them all.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    for (std::size_t n = FlushThreads(); n > 0; --n) workers_.emplace_back([this] { Work(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_worker_.wait(lock,
                        [&] { return stop_ || !to_flush_.empty() || !to_close_.empty(); });
      // Flushes first: a commit waits for its flush, a replaced file's release waits for no one.
      if (to_flush_.empty()) {
        if (to_close_.empty()) return;  // stopping with nothing left to flush or let go
        const int fd = to_close_.front();
        to_close_.pop_front();
        lock.unlock();
        close(fd);
        lock.lock();
        continue;
      }
      std::shared_ptr<Item> item = to_flush_.front();
      to_flush_.pop_front();
      lock.unlock();
      item->flush_result = FlushFile(item->commit.temp, false);
      lock.lock();
      // Set under the lock, so that the program's thread, about to wait, sees it or is woken.
      item->flushed.store(true, std::memory_order_release);
      lock.unlock();
      flushed_.notify_all();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_worker_;
  std::condition_variable flushed_;
  // In the order they came, until completed; the program's own thread's alone.
  std::deque<std::shared_ptr<Item>> pending_;
  std::deque<std::shared_ptr<Item>> to_flush_;  // not yet taken by a flush thread
  std::deque<int> to_close_;                    // descriptors of replaced files to let go
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

template <typename Matches>
bool CompleteThrough(Matches matches) {
  Queue& queue = TheQueue();
  std::size_t through = queue.CountThroughLast(matches);
  if (through == 0) return false;
  while (through-- > 0 && queue.CompleteHead(true)) {
  }
  return true;
}

}  // namespace

void QueueCommit(PendingCommit commit) {
  Queue& queue = TheQueue();
  CompleteFlushedCommits();
  while (queue.Count() >= kMostPending && queue.CompleteHead(true)) {
  }
  queue.Add(std::move(commit));
}

void CompleteFlushedCommits() {
  while (TheQueue().CompleteHead(false)) {
  }
}

void CompleteAllCommits() {
  while (TheQueue().CompleteHead(true)) {
  }
}

bool CompleteCommitsOf(const std::string& host_dir, std::string_view leaf) {
  if (TheQueue().Count() == 0) return false;
  const std::string upper = UpperLeaf(leaf);
  if (!TheQueue().AnyLeaf(upper)) return false;
  const DirId dir = IdOf(host_dir);
  return CompleteThrough([&](const Name& name) { return name.dir == dir && name.upper_leaf == upper; });
}

bool CompleteCommitsIn(const std::string& host_dir, const struct stat* seen) {
  if (TheQueue().Count() == 0) return false;
  const DirId dir = seen != nullptr ? DirId{seen->st_dev, seen->st_ino, true} : IdOf(host_dir);
  return CompleteThrough([&](const Name& name) { return name.dir == dir; });
}

std::size_t PendingCommitCount() { return TheQueue().Count(); }

void LetGoLater(int fd) { TheQueue().CloseLater(fd); }

bool CanLetGoLater() { return TheQueue().WouldCloseLater(); }

namespace {
bool& QueueInUse() {
  static bool in_use = false;
  return in_use;
}
}  // namespace

void UseCommitQueue(bool on) {
  if (!on) {
    CompleteAllCommits();
    TheQueue().StopWorkers();
  }
  QueueInUse() = on;
}

bool CommitQueueInUse() { return QueueInUse(); }
