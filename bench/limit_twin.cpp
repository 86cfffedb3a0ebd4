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
//               "fsync" (each file flushed, then renamed; the run's rule today),
//               "group:N" (N temporaries written, one syncfs, then their N renames; "group:0"
//               all of them), "none" (never flushed).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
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

// Every entry below the directory stat'ed, every list read.
void ReadTree(int dir_fd, const std::string& path) {
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) Die("opendir " + path);
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const int sub = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub < 0) Die("open " + path + "/" + e->d_name);
      ReadTree(sub, path + "/" + e->d_name);
    } else if (S_ISREG(st.st_mode) && IsList(e->d_name)) {
      ReadWhole(dirfd(dir), e->d_name);
    }
  }
  closedir(dir);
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

// Writes the replaced files of one batch under their temporary names; flushed each when
// `flush_each`.
void WriteTemporaries(const std::vector<Write>& writes, std::size_t from, std::size_t to,
                      bool flush_each) {
  for (std::size_t i = from; i < to; ++i) {
    const std::string temp = TemporaryOf(writes[i].path);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Die("create " + temp);
    WriteBytes(fd, writes[i].size, temp);
    if (flush_each && fsync(fd) != 0) Die("fsync " + temp);
    if (close(fd) != 0) Die("close " + temp);
  }
}

void RenameAll(const std::vector<Write>& writes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (rename(TemporaryOf(writes[i].path).c_str(), writes[i].path.c_str()) != 0)
      Die("rename " + writes[i].path);
}

void Replace(const std::vector<Write>& writes, const std::string& rule, const std::string& root) {
  if (rule == "fsync" || rule == "none") {
    for (std::size_t i = 0; i < writes.size(); ++i) {
      WriteTemporaries(writes, i, i + 1, rule == "fsync");
      RenameAll(writes, i, i + 1);
    }
    return;
  }
  if (rule.rfind("group:", 0) != 0) {
    errno = EINVAL;
    Die("durability " + rule);
  }
  std::size_t group = std::strtoul(rule.c_str() + 6, nullptr, 10);
  if (group == 0) group = writes.size();
  const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) Die("open " + root);
  for (std::size_t from = 0; from < writes.size(); from += group) {
    const std::size_t to = std::min(writes.size(), from + group);
    WriteTemporaries(writes, from, to, false);
    if (syncfs(root_fd) != 0) Die("syncfs " + root);
    RenameAll(writes, from, to);
  }
  close(root_fd);
}

}  // namespace

int main(int argc, char** argv) {
  std::string read_dir, plan, into, rule = "fsync";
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
                           "[--durability fsync|group:N|none]\n");
      return 2;
    }
  }
  if (!read_dir.empty()) {
    const int fd = open(read_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Die("open " + read_dir);
    ReadTree(fd, read_dir);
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
