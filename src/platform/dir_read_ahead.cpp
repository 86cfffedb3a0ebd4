#include "platform/dir_read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace {

using Identity = std::pair<uint64_t, uint64_t>;  // device, inode

// The program's changes since a read was asked for.
struct Notes {
  bool anything = false;
  std::set<Identity> directories;
  std::set<Identity> files;
};

// One directory read ahead: asked for on the program's thread, read on the reader's.
struct Read {
  int fd = -1;              // the directory, open; closed by the reader
  std::string host_dir;
  Identity dir;             // the directory's identity when it was asked for
  Notes notes;              // the program's thread's
  bool done = false;        // the reader is through (under the lock)
  bool ok = false;
  struct stat st {};        // the directory as the read found it
  timespec scan_start{};
  std::shared_ptr<DirListing> listing;
  std::shared_ptr<std::vector<HostEntryFacts>> facts;

  // Nothing the program did since the request touched the directory or a file in it.
  bool Untouched() const {
    if (notes.anything || notes.directories.count(dir) != 0) return false;
    if (notes.files.empty()) return true;
    return std::none_of(facts->begin(), facts->end(), [this](const HostEntryFacts& f) {
      return f.found && notes.files.count({f.device, f.inode}) != 0;
    });
  }
};

void ReadNow(Read& read) {
  clock_gettime(CLOCK_REALTIME, &read.scan_start);
  if (fstat(read.fd, &read.st) != 0) return;
  read.listing = ReadDirListing(read.fd, read.host_dir, read.st);
  if (!read.listing) return;
  auto facts = std::make_shared<std::vector<HostEntryFacts>>(read.listing->Size());
  std::string name;
  for (std::size_t i = 0; i < read.listing->Size(); ++i) {
    name.assign(read.listing->NameAt(i));
    ReadHostEntryFacts(read.fd, name.c_str(), (*facts)[i]);
  }
  read.facts = std::move(facts);
  read.ok = true;
}

bool SameTimes(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The reads kept at most: the one of the directory searched next and the one after it.
constexpr std::size_t kMostReads = 2;

class Reader {
 public:
  ~Reader() { Stop(); }

  void Ask(const std::string& host_dir) {
    const int fd = open(host_dir.empty() ? "." : host_dir.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      close(fd);
      return;
    }
    auto read = std::make_shared<Read>();
    read->fd = fd;
    read->host_dir = host_dir;
    read->dir = {st.st_dev, st.st_ino};
    // A directory asked for again is read again: what was read of it before may be old.
    for (std::size_t i = 0; i < current_.size();)
      if (current_[i]->dir == read->dir || current_.size() >= kMostReads) Drop(i);
      else ++i;
    current_.push_back(read);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_.push_back(read);
      if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
  }

  std::shared_ptr<const DirListing> Listing(const struct stat& st, timespec& scan_start) {
    const std::size_t i = Find([&](const Read& r) { return r.dir == Identity{st.st_dev, st.st_ino}; });
    if (i == current_.size()) return nullptr;
    WaitDone(*current_[i]);
    const Read& read = *current_[i];
    if (!read.ok || !read.Untouched() || read.st.st_dev != st.st_dev ||
        read.st.st_ino != st.st_ino || !SameTimes(read.st, st)) {
      Drop(i);
      return nullptr;
    }
    scan_start = read.scan_start;
    return read.listing;
  }

  std::shared_ptr<const std::vector<HostEntryFacts>> Facts(const DirListing& listing) {
    const std::size_t i = Find([&](const Read& r) { return r.listing.get() == &listing; });
    if (i == current_.size()) return nullptr;
    WaitDone(*current_[i]);
    std::shared_ptr<const std::vector<HostEntryFacts>> facts;
    if (current_[i]->ok && current_[i]->Untouched()) facts = current_[i]->facts;
    Drop(i);
    return facts;
  }

  // Adds to the notes of every read kept.
  template <typename Add>
  void Note(Add add) {
    for (auto& read : current_) add(read->notes);
  }
  bool Watching() const { return !current_.empty(); }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      for (auto& read : queued_) close(std::exchange(read->fd, -1));
      queued_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    current_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
  }

 private:
  template <typename Pred>
  std::size_t Find(Pred pred) const {
    std::size_t i = 0;
    while (i < current_.size() && !pred(*current_[i])) ++i;
    return i;
  }

  void WaitDone(const Read& read) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&read] { return read.done; });
  }

  // Forgets a read; one the reader has not begun is not made at all.
  void Drop(std::size_t i) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = queued_.begin(); it != queued_.end(); ++it) {
        if (*it != current_[i]) continue;
        close(std::exchange((*it)->fd, -1));
        queued_.erase(it);
        break;
      }
    }
    current_.erase(current_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
      if (stop_) return;
      std::shared_ptr<Read> read = std::move(queued_.front());
      queued_.pop_front();
      lock.unlock();
      ReadNow(*read);
      close(std::exchange(read->fd, -1));
      lock.lock();
      read->done = true;
      done_.notify_all();
    }
  }

  std::vector<std::shared_ptr<Read>> current_;  // the program's thread's: reads it may use
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::shared_ptr<Read>> queued_;  // asked for, not yet taken by the reader
  bool stop_ = false;
  std::thread thread_;
};

Reader& TheReader() {
  static Reader reader;
  return reader;
}

}  // namespace

void ReadDirectoryAhead(const std::string& host_dir) { TheReader().Ask(host_dir); }

std::shared_ptr<const DirListing> ListingReadAhead(const struct stat& st, timespec& scan_start) {
  return TheReader().Listing(st, scan_start);
}

std::shared_ptr<const std::vector<HostEntryFacts>> EntryFactsReadAhead(const DirListing& listing) {
  return TheReader().Facts(listing);
}

void NoteDirectoryChanged(uint64_t device, uint64_t inode) {
  TheReader().Note([&](Notes& notes) { notes.directories.insert({device, inode}); });
}

void NoteFileChanged(uint64_t device, uint64_t inode) {
  TheReader().Note([&](Notes& notes) { notes.files.insert({device, inode}); });
}

void NoteOpenFileChanged(int fd) {
  if (!TheReader().Watching()) return;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    NoteAnyChange();
    return;
  }
  NoteFileChanged(st.st_dev, st.st_ino);
}

void NoteOpenFileChanged(int fd, NotedFile& noted) {
  if (!TheReader().Watching()) return;
  if (noted.fd != fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      NoteAnyChange();
      return;
    }
    noted = NotedFile{fd, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  NoteFileChanged(noted.device, noted.inode);
}

void NoteAnyChange() {
  TheReader().Note([](Notes& notes) { notes.anything = true; });
}

void StopReadingAhead() { TheReader().Stop(); }
