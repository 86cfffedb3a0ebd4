// Small helpers shared by the unit tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// A temporary directory removed at the end of the test; the current directory is set to it
// while it lives and restored afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tbtest.XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path_ = made ? made : "";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_, old_;
};

inline void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Writes a file in the current (temporary) directory.
inline void WriteHere(const std::string& name, const std::string& bytes) {
  WriteFileBytes(std::filesystem::current_path() / name, bytes);
}

// A file of `head`, a hole of zero bytes (sparse: it takes no disk space) and `tail` written
// at the offset `tail_at`.
inline void WriteSparseFile(const std::filesystem::path& p, const std::string& head,
                            std::uintmax_t tail_at, const std::string& tail) {
  WriteFileBytes(p, head);
  std::filesystem::resize_file(p, tail_at);
  std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(tail_at));
  out << tail;
}

// Runs a shell command; its standard output (and, when asked, the status pclose gives).
inline std::string ShellOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int rc = pclose(pipe);
  if (status) *status = rc;
  return out;
}

inline std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
