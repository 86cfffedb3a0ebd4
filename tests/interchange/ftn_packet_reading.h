// Reading FTN packets and tossing them with a real tosser (Debian's crashmail) into *.MSG
// directories, for the packet writer's tests and for runs of the whole program. Standard
// library and POSIX only, so black-box tests can use it as well.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

inline uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// One packed message of a packet, split into its fields.
struct PackedMessage {
  uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0, attribute = 0;
  std::string date, to, from, subject, text;
};

// The messages of a packet; `ok` is false when the bytes do not follow the packet layout
// (58-byte header, messages of type 2, two NUL bytes at the end and nothing behind them).
struct ParsedPacket {
  bool ok = false;
  std::string header;
  std::vector<PackedMessage> messages;
};

inline ParsedPacket ParsePacket(const std::string& bytes) {
  ParsedPacket p;
  if (bytes.size() < 60) return p;
  p.header = bytes.substr(0, 58);
  std::size_t pos = 58;
  auto field = [&](std::string& out) {
    std::size_t end = bytes.find('\0', pos);
    if (end == std::string::npos) return false;
    out = bytes.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  while (pos + 2 <= bytes.size()) {
    uint16_t type = WordAt(bytes, pos);
    if (type == 0) {
      p.ok = pos + 2 == bytes.size();
      return p;
    }
    if (type != 2 || pos + 14 > bytes.size()) return p;
    PackedMessage m;
    m.orig_node = WordAt(bytes, pos + 2);
    m.dest_node = WordAt(bytes, pos + 4);
    m.orig_net = WordAt(bytes, pos + 6);
    m.dest_net = WordAt(bytes, pos + 8);
    m.attribute = WordAt(bytes, pos + 10);
    pos += 14;
    if (!field(m.date) || !field(m.to) || !field(m.from) || !field(m.subject) || !field(m.text)) {
      return p;
    }
    p.messages.push_back(m);
  }
  return p;
}

// The names of the entries of a directory, sorted.
inline std::vector<std::string> EntriesOf(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a program found through PATH with the arguments, output to `log`; its exit status, or
// -1 when it did not end normally (127 when it could not be started).
inline int RunTool(const std::vector<std::string>& args, const std::filesystem::path& log) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = freopen(log.c_str(), "w", stdout);
    if (out != nullptr) dup2(fileno(stdout), STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A field of a *.MSG header: the text up to its NUL.
inline std::string MsgField(const std::string& msg, std::size_t offset, std::size_t size) {
  std::string field = msg.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

struct TossedMessage {
  std::string from, to, subject, text;
};

// The messages of a *.MSG directory in the order of their numbers.
inline std::vector<TossedMessage> MessagesIn(const std::filesystem::path& dir) {
  std::vector<std::pair<int, std::filesystem::path>> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".msg") {
      files.emplace_back(std::stoi(name), e.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<TossedMessage> messages;
  for (const auto& [number, path] : files) {
    std::string msg = ReadFileBytes(path);
    if (msg.size() < 190) continue;  // the 190-byte header in front of the text
    std::string text = msg.substr(190);
    messages.push_back({MsgField(msg, 0, 36), MsgField(msg, 36, 36), MsgField(msg, 72, 72),
                        text.substr(0, text.find('\0'))});
  }
  return messages;
}

// Settings of a tosser under `base`: the AKA 2:200/108, the node 2:200/108.7 with an empty
// password, NETMAIL in base/netmail, the echo area TB.FILES in base/echo, BAD in base/bad.
inline std::string TosserSettings(const std::filesystem::path& base) {
  auto path = [&](const char* sub) { return "\"" + (base / sub).string() + "\""; };
  return "SYSOP \"Test Sysop\"\n"
         "LOGFILE " + path("crashmail.log") + "\n"
         "INBOUND " + path("tosser/inbound") + "\n"
         "OUTBOUND " + path("tosser/outbound") + "\n"
         "TEMPDIR " + path("tosser/temp") + "\n"
         "CREATEPKTDIR " + path("tosser/temp") + "\n"
         "PACKETDIR " + path("tosser/outbound") + "\n"
         "STATSFILE " + path("tosser/temp/stats") + "\n"
         "DUPEFILE " + path("tosser/temp/dupes") + " 200\n"
         "DUPEMODE BAD\n"
         "AKA 2:200/108.0\n"
         "NODE 2:200/108.7 \"\" \"\"\n"
         "NETMAIL \"NETMAIL\" 2:200/108.0 MSG " + path("netmail") + "\n"
         "AREA \"BAD\" 2:200/108.0 MSG " + path("bad") + "\n"
         "AREA \"TB.FILES\" 2:200/108.0 MSG " + path("echo") + "\n"
         "EXPORT 2:200/108.7\n";
}

// Tosses one packet with crashmail, with the settings of TosserSettings written under `base`
// (its directories are made): the tosser's exit status (127 when it could not be started); its
// output is in base/output.txt.
inline int TossPacket(const std::filesystem::path& base, const std::filesystem::path& packet) {
  for (const char* sub : {"tosser/inbound", "tosser/outbound", "tosser/temp", "netmail", "echo",
                          "bad"}) {
    std::filesystem::create_directories(base / sub);
  }
  WriteFileBytes(base / "crashmail.prefs", TosserSettings(base));
  return RunTool({"crashmail", "SETTINGS", (base / "crashmail.prefs").string(), "TOSSFILE",
                  packet.string()},
                 base / "output.txt");
}
