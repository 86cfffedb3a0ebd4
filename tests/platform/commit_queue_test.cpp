// Replacements handed to the commit queue: renamed into place in the order they came once
// flushed, waited for by whatever uses their names, checked against a changed target.
#include "platform/commit_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/dos_path.h"
#include "platform/host_replace.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

// Queues a replacement of the DOS-form target with the bytes; its outcome goes to `result`.
void QueueReplace(const std::string& target, const std::string& bytes, int& result,
                  const HostFileVersion* expected = nullptr) {
  AtomicReplace out;
  ASSERT_EQ(out.Open(target), 0) << target;
  ASSERT_EQ(out.Write(bytes), 0);
  result = 99;
  ASSERT_EQ(out.CommitInOrder([&result](int rc, bool) { result = rc; }, expected), 0);
}

// The queue in use for one test.
struct QueueOn {
  QueueOn() { UseCommitQueue(true); }
  ~QueueOn() { UseCommitQueue(false); }
};

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Replaced files handed to the flush threads are let go at once, with no later flush to wake a
// thread (as the renames of a group made at a run's end hand them over).
TEST(CommitQueueTest, ReplacedFilesAreLetGoWithoutWaitingForAFlush) {
  TempDir dir;
  QueueOn queue;
  int done = 0;
  QueueReplace("FIRST.TXT", "first", done);  // the flush threads start
  CompleteAllCommits();
  ASSERT_EQ(done, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the threads idle
  std::vector<int> held;
  for (const char* name : {"A.TXT", "B.TXT"}) {
    WriteFileBytes(dir.path() / name, name);
    ASSERT_TRUE(CanLetGoLater());
    const int fd = open(name, O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    held.push_back(fd);
    LetGoLater(fd);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto open_now = [&held] {
    return std::count_if(held.begin(), held.end(), [](int fd) { return fcntl(fd, F_GETFD) != -1; });
  };
  while (open_now() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(open_now(), 0);
}

// A name whose commit is pending is resolved only after that commit (and those before it):
// a replaced file has its new bytes, a new one exists, in any case of the name. (The last
// commit queued is completed by nothing else.)
TEST(CommitQueueTest, ANamePendingACommitIsUsedOnlyAfterIt) {
  TempDir dir;
  QueueOn queue;
  WriteFileBytes(dir.path() / "OLD.TXT", "old");
  int first = 0, second = 0, last = 0;
  QueueReplace("NEW.TXT", "new", first);
  QueueReplace("OTHER.TXT", "other", second);
  QueueReplace("OLD.TXT", "replaced", last);
  ASSERT_EQ(last, 99);
  ASSERT_EQ(ReadFileBytes(dir.path() / "OLD.TXT"), "old");
  const ResolvedPath resolved = ResolveDosPath("old.txt");
  EXPECT_TRUE(resolved.exists);
  EXPECT_EQ(ReadFileBytes(resolved.host), "replaced");
  EXPECT_EQ(first, 0);  // completed before it, in order
  EXPECT_EQ(second, 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(PendingCommitCount(), 0u);
  EXPECT_EQ(ReadFileBytes(dir.path() / "NEW.TXT"), "new");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"NEW.TXT", "OLD.TXT", "OTHER.TXT"}));
}

// The directory of a pending commit is known by itself, not by the path its replacement was
// opened with: the name reached by another path (absolute, through a linked directory) also
// waits for the commit.
TEST(CommitQueueTest, ANamePendingACommitIsFoundByAnyPathToItsDirectory) {
  TempDir dir;
  QueueOn queue;
  fs::create_directory(dir.path() / "sub");
  fs::create_directory_symlink("sub", dir.path() / "linked");
  const std::string absolute = fs::current_path().string() + "/SUB/LIST.TXT";
  for (const std::string& other :
       {std::string("sub\\list.txt"), absolute, std::string("LINKED\\LIST.TXT")}) {
    int result = 0;
    QueueReplace("SUB\\LIST.TXT", other, result);
    ASSERT_EQ(result, 99) << other;
    const ResolvedPath resolved = ResolveDosPath(other);
    EXPECT_EQ(result, 0) << other;
    EXPECT_EQ(ReadFileBytes(resolved.host), other);
  }
}

// Every pending commit completes in the order the files came; a target changed by another
// program after its replacement was queued stays as that program left it.
TEST(CommitQueueTest, AllCompleteInOrderAndAChangedTargetStays) {
  TempDir dir;
  QueueOn queue;
  WriteFileBytes(dir.path() / "LIST.TXT", "read");
  const HostFileVersion read = HostFileVersionOf("LIST.TXT");
  std::vector<std::string> order;
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
    AtomicReplace out;
    ASSERT_EQ(out.Open(name), 0);
    ASSERT_EQ(out.Write(std::string(name)), 0);
    ASSERT_EQ(out.CommitInOrder([&order, name](int rc, bool) {
      if (rc == 0) order.push_back(name);
    }), 0);
  }
  int list_result = 0;
  QueueReplace("LIST.TXT", "rewritten", list_result, &read);
  WriteFileBytes(dir.path() / "LIST.TXT", "read, and an upload added");  // another program
  CompleteAllCommits();
  EXPECT_EQ(PendingCommitCount(), 0u);
  EXPECT_EQ(order, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(list_result, kHostFileChanged);
  EXPECT_EQ(ReadFileBytes(dir.path() / "LIST.TXT"), "read, and an upload added");
  EXPECT_EQ(ReadFileBytes(dir.path() / "B.TXT"), "B.TXT");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "LIST.TXT"}));
}

// Files are flushed at the same time, a large one taking longer than the small ones after it:
// still none is renamed into place before every file queued before it is, and each holds its
// own bytes once there.
TEST(CommitQueueTest, FilesFlushedOutOfOrderAreRenamedInOrder) {
  TempDir dir;
  QueueOn queue;
  const std::vector<std::string> names = {"BIG.TXT", "S1.TXT", "S2.TXT", "S3.TXT",
                                          "S4.TXT",  "S5.TXT", "S6.TXT", "S7.TXT"};
  std::vector<std::string> order;
  for (const std::string& name : names) {
    AtomicReplace out;
    ASSERT_EQ(out.Open(name), 0);
    const std::string bytes = name == "BIG.TXT" ? std::string(16 << 20, 'b') : name;
    ASSERT_EQ(out.Write(bytes), 0);
    ASSERT_EQ(out.CommitInOrder([&order, name](int rc, bool) {
      if (rc == 0) order.push_back(name);
    }), 0);
  }
  while (PendingCommitCount() != 0) {
    CompleteFlushedCommits();
    bool before_in_place = true;
    for (const std::string& name : names) {
      const bool in_place = fs::exists(dir.path() / name);
      EXPECT_TRUE(before_in_place || !in_place) << name << " before the files ahead of it";
      before_in_place = before_in_place && in_place;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(order, names);
  EXPECT_EQ(fs::file_size(dir.path() / "BIG.TXT"), 16u << 20);
  EXPECT_EQ(ReadFileBytes(dir.path() / "S7.TXT"), "S7.TXT");
  EXPECT_EQ(Entries(dir.path()), names);
}

// A commit completes only once its own flush is over, and learns how the flush went. One flush
// thread (the queue runs one per 32 descriptors of the limit) is held: the finished file
// handed to it is a pipe, which it waits to open until a writer comes. However often the run
// looks meanwhile, neither that commit nor the file queued after it completes; once the
// thread is let go, the pipe's commit learns that its flush failed (a pipe holds nothing on
// the disk) and the file after it goes into place.
TEST(CommitQueueTest, NoCommitCompletesBeforeItsFlush) {
  TempDir dir;
  UseCommitQueue(false);  // flush threads started under another limit end
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit low = before;
  low.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const std::string pipe = (dir.path() / "HELD.PIP").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Lets the held thread go, however the test ends: the writer it waits for, once it waits.
  struct LetGo {
    std::string pipe;
    bool gone = false;
    void operator()() {
      for (int tries = 0; !gone && tries < 500; ++tries) {
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          close(fd);
          gone = true;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  } let_go{pipe};
  struct Done {
    LetGo& let_go;
    ~Done() {
      let_go();
      UseCommitQueue(false);
    }
  };
  {
    QueueOn queue;
    Done done{let_go};
    int held_result = 99;
    PendingCommit held;
    held.temp = pipe;
    held.names = {pipe};
    held.complete = [](int flushed) { return flushed; };
    held.done = [&held_result](int result) { held_result = result; };
    QueueCommit(std::move(held));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);  // the queue's one thread runs now
    int result = 0;
    QueueReplace("LIST.TXT", "new", result);
    for (int i = 0; i < 20; ++i) {
      CompleteFlushedCommits();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(held_result, 99);
    EXPECT_EQ(result, 99);
    EXPECT_FALSE(fs::exists(dir.path() / "LIST.TXT"));
    let_go();
    CompleteAllCommits();
    EXPECT_LT(held_result, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(dir.path() / "LIST.TXT"), "new");
  }
  setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace
