// A small file base for the output-list tests: the configuration as given, the area file,
// files with fixed or relative dates, and runs of the real programs.
#pragma once

#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"

class ListBase {
 public:
  explicit ListBase(const std::vector<std::string>& programs = {"tabulon"}) : inst_(programs) {}
  const Installation& inst() const { return inst_; }
  std::filesystem::path Path(const std::string& rel) const { return inst_.dir() / rel; }

  // TABULON.CFG: the log, the area file and the lines given.
  void Config(const std::string& lines) const {
    inst_.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n" + lines);
  }
  static std::string Area(const std::string& name, const std::string& download,
                          const std::string& extra = "") {
    return "AREA " + name + "\r\n  DOWNLOAD " + download + "\r\n" + extra + "END AREA\r\n";
  }
  void Areas(const std::string& text) const { inst_.Write("AREAS.BBS", text); }

  // A file dated at midnight (UTC) of "YYYY-MM-DD".
  void File(const std::string& rel, const std::string& bytes, const std::string& date) const {
    std::tm tm{};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    FileAt(rel, bytes, timegm(&tm));
  }
  // A file dated `days` days before now (negative: in the future), at an even second.
  void FileDaysAgo(const std::string& rel, const std::string& bytes, int days) const {
    FileAt(rel, bytes, (std::time(nullptr) - static_cast<time_t>(days) * 86400) & ~time_t{1});
  }
  void FileAt(const std::string& rel, const std::string& bytes, time_t t) const {
    inst_.Write(rel, bytes);
    utimbuf times{t, t};
    utime(Path(rel).c_str(), &times);
  }
  void Write(const std::string& rel, const std::string& bytes) const { inst_.Write(rel, bytes); }
  std::string Read(const std::string& rel) const { return inst_.Read(rel); }
  bool Exists(const std::string& rel) const { return inst_.Exists(rel); }
  std::string Log() const { return inst_.Exists("TABULON.LOG") ? inst_.Read("TABULON.LOG") : ""; }

  RunResult Run(const std::vector<std::string>& args = {}) const {
    return inst_.Run("tabulon", args);
  }

 private:
  Installation inst_;
};
