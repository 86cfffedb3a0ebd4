// A small file base in an installation folder for the FILES.BBS rewrite tests: configuration,
// area file, files with fixed dates, and runs of the real tabulon.
#pragma once

#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"

class SmallBase {
 public:
  SmallBase() : inst_({"tabulon"}) {}
  const Installation& inst() const { return inst_; }
  std::filesystem::path Path(const std::string& rel) const { return inst_.dir() / rel; }

  // TABULON.CFG: the log, the area file, the lines given and one output list.
  void Config(const std::string& lines) const {
    inst_.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n" + lines +
                                   "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n");
  }
  // One area; `extra` holds further area lines (CD, DATELIST ...).
  static std::string Area(const std::string& name, const std::string& download,
                          const std::string& extra = "") {
    return "AREA " + name + "\r\n  DOWNLOAD " + download + "\r\n" + extra + "END AREA\r\n";
  }
  void Areas(const std::string& text) const { inst_.Write("AREAS.BBS", text); }

  // A file dated at midnight (UTC) of the date "YYYY-MM-DD".
  void File(const std::string& rel, const std::string& bytes, const std::string& date) const {
    inst_.Write(rel, bytes);
    std::tm tm{};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    const time_t t = timegm(&tm);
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

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
