// The real tabulon killed with SIGKILL at random points of a run over a small file base (moves,
// FILE_ID.DIZ imports from zip archives, FILES.BBS rewrites, output lists of several kinds, an
// OK file and a control file that changes lists). After each kill every file of the base is
// either as it was before the run or as an undisturbed run leaves it, and a following run
// finishes and leaves the base exactly as an undisturbed run does, with no work file left.
//
// TABULON_KILLS sets the number of kills (`make killtest` runs many). Without it the test makes
// a few, and on a loaded machine, where a run takes longer, only as many as fit in a fixed time
// from the test's start, so `make test` stays short and well inside its time limit.
// TABULON_KILL_SEED sets the seed of the kill points (printed with every failure, for a replay).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive_test_util.h"
#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultKills = 12;
// The time from the test's start (its undisturbed runs included) within which the default run
// makes its kills: a kill is begun only when it is expected to end within it.
constexpr double kDefaultBudgetSeconds = 60;
// A kill costs about this many undisturbed runs: the killed run (up to 1.15 of one), the next
// run, the copies and comparisons.
constexpr double kRunsPerKill = 2.5;

// Every file of a base by its path relative to the base ("/"-separated); a directory is kept
// as its path with a final "/" and no bytes. The program links and the log are left out.
using Tree = std::map<std::string, std::string>;

int KillCount() {
  const char* text = std::getenv("TABULON_KILLS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : kDefaultKills;
}

uint64_t KillSeed() {
  const char* text = std::getenv("TABULON_KILL_SEED");
  if (text != nullptr && *text != '\0') return std::strtoull(text, nullptr, 10);
  return std::random_device{}();
}

// ---- the file base -----------------------------------------------------------------------

void FileAt(const fs::path& base, const std::string& rel, const std::string& bytes, time_t t) {
  WriteFileBytes(base / rel, bytes);
  utimbuf times{t, t};
  utime((base / rel).c_str(), &times);
}

time_t DaysAgo(int days) {
  return (std::time(nullptr) - static_cast<time_t>(days) * 86400) & ~time_t{1};
}

time_t Year(int year) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = 5;
  tm.tm_mday = 15;
  return timegm(&tm);
}

// A zip archive holding README.TXT and, when `diz` is not empty, FILE_ID.DIZ.
void Zip(const fs::path& base, const std::string& rel, const std::string& diz, time_t t) {
  const fs::path work = base / "PACK";
  fs::create_directories(work);
  WriteFileBytes(work / "README.TXT", "Read me of " + rel + "\r\n");
  std::string members = "README.TXT";
  if (!diz.empty()) {
    WriteFileBytes(work / "FILE_ID.DIZ", diz);
    members += " FILE_ID.DIZ";
  }
  fs::create_directories((base / rel).parent_path());
  ASSERT_TRUE(RunTool("cd '" + work.string() + "' && zip -q -X '" + (base / rel).string() +
                      "' " + members))
      << "zip is needed for this test";
  fs::remove_all(work);
  utimbuf times{t, t};
  utime((base / rel).c_str(), &times);
}

std::string AreaBlock(const std::string& tag, const std::string& download) {
  return "AREA " + tag + "\r\n  DOWNLOAD " + download + "\r\nEND AREA\r\n";
}

// Five areas. UTIL: an unsorted list with loose continuation lines and an old file that moves
// to OLD\ with its line. GAMES: an old file that moves to ARC\ and keeps its line with the new
// path. UP: uploads, zip orphans whose FILE_ID.DIZ is imported. DOCS and MISC: lists already in
// the rewrite's form, changed by a control file (a DEL into the delete directory, a MOVE from
// DOCS to MISC), so each of them goes from its old form to its new one in one step. These areas
// are outside any division; three small ones (XA, YA, ZA) lie in a division tree, over which an
// HTML INDEX list writes a page per division.
void BuildBase(const fs::path& base) {
  WriteFileBytes(base / "TABULON.CFG",
                 "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n"
                 "NODESCRIPTION <No Description available>\r\n"
                 "KTXCONTROLDIR CTL\r\nKTXDELETEDIR DELETED\r\n"
                 "AUTOADDFILES AREA UP *.*\r\n"
                 "MOVEOLDFILE AREA UTIL 30 OLD\\\r\n"
                 "MOVEOLDFILE AREA GAMES 30 ARC\\ ADDMOVEPATH\r\n"
                 "ARCHIVER ZIP\r\n  IDENT 0,504B0304\r\n  EXTENSION ZIP\r\n"
                 "  EXTRACT unzip -o -j -C %A %F -d %P\r\nEND ARCHIVER\r\n"
                 "FILELIST ALL.TXT ALL All files\r\n  AREAHEADER AH.TPL\r\nEND FILELIST\r\n"
                 "FILELIST NEW.TXT NEW 30 New files\r\n  AREAHEADER AH.TPL\r\nEND FILELIST\r\n"
                 "FILELIST ALL.HTM ALL All files\r\n  HTMLFORMAT\r\n  AREAHEADER AH.TPL\r\n"
                 "END FILELIST\r\n"
                 "FILELIST DYNAMIC PARTS\\A{NUM}{ATAG}.TXT ALL Area {ATAG}\r\n"
                 "  SINGLEAREALIST\r\n  AREAHEADER AH.TPL\r\nEND FILELIST\r\n"
                 "USEFILEDIVISION\r\nMAINGROUPATFRONT\r\n"
                 "FILELIST INDEX WWW\\IDX.HTM ALL Index\r\n  HTMLFORMAT\r\n"
                 "  SUBIDXNAME I{NUM}.HTM\r\n  SUBIDXTITLE {GTAG}\r\n  GROUPHEADER IH.TPL\r\n"
                 "END FILELIST\r\n"
                 "OKFILE FILES.OK\r\n  MODE LONG\r\nEND OKFILE\r\n");
  WriteFileBytes(base / "IH.TPL", "<li><a href=\"@VAR(%IDXNEXT%)\">@GROUPTAG</a></li>\r\n"
                                  "@FORMAT(<li>@AREATAG</li>)\r\n");
  WriteFileBytes(base / "AH.TPL",
                 "[@AREANAME]\r\n@FORMAT(@FILENAME @FILESIZE(#####) @FILEDESC(31,79,0,,))\r\n");
  WriteFileBytes(base / "AREAS.BBS",
                 "FILEDIVISIONBEGIN X S10 Menu-X Division X\r\n" + AreaBlock("XA", "FILES\\XA") +
                     "FILEDIVISIONBEGIN Y S10 Menu-Y Division Y\r\n" + AreaBlock("YA", "FILES\\YA") +
                     "FILEDIVISIONEND\r\nFILEDIVISIONEND\r\n"
                     "FILEDIVISIONBEGIN Z S10 Menu-Z Division Z\r\n" + AreaBlock("ZA", "FILES\\ZA") +
                     "FILEDIVISIONEND\r\n" +
                     AreaBlock("UTIL", "FILES\\UTIL") + AreaBlock("GAMES", "FILES\\GAMES") +
                     AreaBlock("UP", "FILES\\UP") + AreaBlock("DOCS", "FILES\\DOCS") +
                     AreaBlock("MISC", "FILES\\MISC"));
  for (const char* area : {"XA", "YA", "ZA"}) {
    FileAt(base, std::string("FILES/") + area + "/" + area + ".ZIP", "file of " + std::string(area),
           Year(2012));
    WriteFileBytes(base / "FILES" / area / "FILES.BBS",
                   std::string(area) + ".ZIP       File of area " + area + "\r\n");
  }

  std::string util_list;
  for (int i = 6; i >= 1; --i) {
    const std::string name = "TOOL" + std::to_string(i) + ".ZIP";
    FileAt(base, "FILES/UTIL/" + name, "tool " + std::to_string(i) + std::string(i * 300, 'u'),
           DaysAgo(i + 2));
    util_list += name + "  Tool number " + std::to_string(i) + "\r\n   with a second line\r\n";
  }
  FileAt(base, "FILES/UTIL/OLDTOOL.ZIP", "an old tool", Year(2001));
  WriteFileBytes(base / "FILES/UTIL/FILES.BBS", util_list + "OLDTOOL.ZIP An old tool\r\n");

  std::string games_list = "OLDGAME.ZIP  An old game\r\n";
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "GAME" + std::to_string(i) + ".ZIP";
    FileAt(base, "FILES/GAMES/" + name, "game " + std::to_string(i) + std::string(i * 500, 'g'),
           DaysAgo(i));
    games_list += name + " Game " + std::to_string(i) + "\r\n";
  }
  FileAt(base, "FILES/GAMES/OLDGAME.ZIP", "an old game", Year(2002));
  WriteFileBytes(base / "FILES/GAMES/FILES.BBS", games_list);

  for (int i = 1; i <= 5; ++i) {
    Zip(base, "FILES/UP/NEW" + std::to_string(i) + ".ZIP",
        "Upload " + std::to_string(i) + " from the archive\r\nsecond line of " +
            std::to_string(i) + "\r\n",
        DaysAgo(1));
  }
  Zip(base, "FILES/UP/BARE.ZIP", "", DaysAgo(2));
  FileAt(base, "FILES/UP/KNOWN1.TXT", "known one", DaysAgo(4));
  FileAt(base, "FILES/UP/KNOWN2.TXT", "known two", DaysAgo(5));
  WriteFileBytes(base / "FILES/UP/FILES.BBS",
                 "KNOWN2.TXT Listed upload two\r\nKNOWN1.TXT Listed upload one\r\n");

  const char* docs[] = {"ADOC.TXT", "BDOC.TXT", "CDOC.TXT", "DDOC.TXT", "ZDOC.ZIP"};
  std::string docs_list;
  for (const char* name : docs) {
    FileAt(base, std::string("FILES/DOCS/") + name, std::string("document ") + name, Year(2010));
    docs_list += std::string(name) + std::string(13 - std::string(name).size(), ' ') +
                 "Document " + name + "\r\n";
  }
  WriteFileBytes(base / "FILES/DOCS/FILES.BBS", docs_list);
  FileAt(base, "FILES/MISC/MA.ZIP", "misc a", Year(2011));
  FileAt(base, "FILES/MISC/MB.ZIP", "misc b", Year(2011));
  WriteFileBytes(base / "FILES/MISC/FILES.BBS",
                 "MA.ZIP       Miscellany A\r\nMB.ZIP       Miscellany B\r\n");

  WriteFileBytes(base / "CTL/JOB.CTL", "DEL BDOC.TXT DOCS\r\nMOVE ZDOC.ZIP DOCS MISC\r\n");
}

// Copies a base (files with their dates, directories; not the program links).
void CopyBase(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
      fs::last_write_time(target, fs::last_write_time(entry.path()));
    }
  }
}

// The base's folder as lists name it (a moved file's line may name it): upper case, '\\'.
std::string DosFormOf(const fs::path& base) {
  std::string text = base.string() + "/";
  for (char& c : text)
    c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Every file with the base's own folder in its text given as "@BASE@\\", so bases in
// different folders compare.
Tree Snapshot(const fs::path& base) {
  const std::string folder = DosFormOf(base);
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    const std::string rel = fs::relative(entry.path(), base).generic_string();
    if (entry.is_symlink() || rel == "TABULON.LOG") continue;
    if (entry.is_directory()) {
      tree[rel + "/"] = "";
    } else {
      std::string bytes = ReadFileBytes(entry.path());
      for (std::size_t at = bytes.find(folder); at != std::string::npos;
           at = bytes.find(folder, at))
        bytes.replace(at, folder.size(), "@BASE@\\");
      tree[rel] = bytes;
    }
  }
  return tree;
}

// The names the program gives its work files: hidden temporaries of the replace routine, the
// busy file and the lists (".NAME.<pid>.<n>"), OK files written under
// ".$nn", the rewrite's FILES.B$$, the description store and other ".!!!" names, the import's
// FILE_ID.DIZ and FILE_ID.### beside the configuration, ".###" backups, the busy file and the
// duplicate file.
bool IsWorkFile(const std::string& rel) {
  static const std::regex patterns(
      R"(^\..*\.[0-9]+\.[0-9]+$|\.\$[0-9][0-9]+$|\.[BH]\$\$$|\.\$\$[$A]$|)"
      R"(\.!!!|\.###$|^TABULON\.(BSY|DUP)$)",
      std::regex::icase);
  const std::string leaf = fs::path(rel).filename().string();
  const bool at_home = rel.find('/') == std::string::npos;
  if (at_home && (leaf == "FILE_ID.DIZ" || leaf == "file_id.diz")) return true;
  return std::regex_search(leaf, patterns);
}

bool IsDataFile(const std::string& rel) {
  return rel.rfind("FILES/", 0) == 0 && rel.back() != '/' &&
         fs::path(rel).filename() != "FILES.BBS";
}

std::string Shown(const Tree& tree, const std::string& rel) {
  const auto it = tree.find(rel);
  if (it == tree.end()) return "(absent)";
  if (it->second.size() > 400) return it->second.substr(0, 400) + "...";
  return "\n" + it->second;
}

// What a killed run may leave: each file as it was or as the undisturbed run leaves it (a data
// file in its old or its new place, once), and work files.
std::vector<std::string> CheckKilled(const Tree& old, const Tree& fresh, const Tree& killed) {
  std::vector<std::string> problems;
  // Data files by their bytes (each is unique in the base): where they were and where they go.
  std::map<std::string, std::string> old_place, new_place;
  for (const auto& [rel, bytes] : old)
    if (IsDataFile(rel)) old_place[bytes] = rel;
  for (const auto& [rel, bytes] : fresh)
    if (rel.back() != '/' && old_place.count(bytes) != 0) new_place[bytes] = rel;
  std::map<std::string, std::vector<std::string>> found;
  std::set<std::string> names;
  for (const auto& [rel, bytes] : old) names.insert(rel);
  for (const auto& [rel, bytes] : fresh) names.insert(rel);
  for (const auto& [rel, bytes] : killed) names.insert(rel);
  for (const std::string& rel : names) {
    const auto k = killed.find(rel);
    if (k != killed.end() && IsWorkFile(rel) && old.count(rel) == 0 && fresh.count(rel) == 0)
      continue;
    if (k != killed.end() && old_place.count(k->second) != 0 && rel.back() != '/') {
      found[k->second].push_back(rel);
      continue;
    }
    const auto o = old.find(rel);
    const auto f = fresh.find(rel);
    const bool like_old = (k == killed.end()) == (o == old.end()) &&
                          (k == killed.end() || k->second == o->second);
    const bool like_new = (k == killed.end()) == (f == fresh.end()) &&
                          (k == killed.end() || k->second == f->second);
    const bool data_place = (o != old.end() && old_place.count(o->second) != 0) ||
                            (f != fresh.end() && old_place.count(f->second) != 0);
    if (!like_old && !like_new && !(data_place && k == killed.end())) {
      problems.push_back(rel + " is neither old nor new: " + Shown(killed, rel) +
                         "\n--- old: " + Shown(old, rel) + "\n--- new: " + Shown(fresh, rel));
    }
  }
  for (const auto& [bytes, from] : old_place) {
    const auto to = new_place.find(bytes);
    std::vector<std::string> places = found[bytes];
    std::string where;
    for (const auto& p : places) where += " " + p;
    const bool in_allowed =
        places.size() == 1 &&
        (places[0] == from || (to != new_place.end() && places[0] == to->second));
    if (!in_allowed)
      problems.push_back("data file " + from + " (new place: " +
                         (to == new_place.end() ? "gone" : to->second) + ") found at:" +
                         (where.empty() ? " nowhere" : where));
  }
  return problems;
}

std::vector<std::string> Differences(const Tree& expected, const Tree& got) {
  std::vector<std::string> problems;
  for (const auto& [rel, bytes] : got) {
    const auto e = expected.find(rel);
    if (e == expected.end()) {
      problems.push_back(rel + (IsWorkFile(rel) ? " (a work file)" : "") + " is left over: " +
                         Shown(got, rel));
    } else if (e->second != bytes) {
      std::size_t at = 0;
      while (at < bytes.size() && at < e->second.size() && bytes[at] == e->second[at]) ++at;
      const std::size_t from = at > 120 ? at - 120 : 0;
      problems.push_back(rel + " differs from byte " + std::to_string(at) + ": ..." +
                         bytes.substr(from, 300) + "\n--- expected: ..." +
                         e->second.substr(from, 300));
    }
  }
  for (const auto& [rel, bytes] : expected)
    if (got.count(rel) == 0) problems.push_back(rel + " is missing");
  return problems;
}

// ---- running the program ------------------------------------------------------------------

// Starts tabulon in the base in a process group of its own (the archivers it starts belong to
// it), without a terminal, with a small fixed environment.
pid_t StartTabulon(const fs::path& base) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(base.c_str()) != 0) _exit(126);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string program = (base / "tabulon").string();
    const std::string home = "HOME=" + base.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(home.c_str()),
                    const_cast<char*>("TZ=UTC"), nullptr};
    execve(program.c_str(), argv, envp);
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);  // also here, so the group exists before any kill
  return pid;
}

// Waits for tabulon and for every process of its group (orphans come back to this process,
// which reaps for its descendants). The exit code, or -1 when a signal ended it.
int ReapGroup(pid_t pid) {
  int status = 0;
  int exit_code = -1;
  for (;;) {
    const pid_t done = waitpid(-pid, &status, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (done == pid && WIFEXITED(status)) exit_code = WEXITSTATUS(status);
  }
  return exit_code;
}

struct WholeRun {
  int exit_code = -1;
  double seconds = 0;
};

WholeRun RunWhole(const fs::path& base) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartTabulon(base);
  WholeRun run;
  run.exit_code = ReapGroup(pid);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// Runs tabulon and kills its whole group after `seconds`. True when the kill came before it
// ended by itself.
bool RunAndKill(const fs::path& base, double seconds) {
  const pid_t pid = StartTabulon(base);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  int status = 0;
  const bool running = waitpid(pid, &status, WNOHANG) == 0;
  kill(-pid, SIGKILL);
  ReapGroup(pid);
  return running;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += "\n* " + line;
  return text;
}

std::string LogOf(const fs::path& base) {
  return fs::exists(base / "TABULON.LOG") ? ReadFileBytes(base / "TABULON.LOG") : "";
}

TEST(KillRun, EveryKillLeavesOldOrNewAndTheNextRunSettlesTheBase) {
  // Archivers orphaned by a kill come back to this process, so the whole group is reaped.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto test_start = std::chrono::steady_clock::now();
  Installation master;
  BuildBase(master.dir());
  const Tree old = Snapshot(master.dir());

  // The undisturbed run, and a second one that must change nothing.
  Installation reference;
  CopyBase(master.dir(), reference.dir());
  const WholeRun first = RunWhole(reference.dir());
  ASSERT_EQ(first.exit_code, 0) << LogOf(reference.dir());
  const Tree fresh = Snapshot(reference.dir());
  const WholeRun second = RunWhole(reference.dir());
  ASSERT_EQ(Differences(fresh, Snapshot(reference.dir())), std::vector<std::string>{})
      << "a second undisturbed run changes the base";
  // The run did what the kills are to interrupt, and left no work file.
  for (const char* rel : {"OLD/UTIL/OLDTOOL.ZIP", "ARC/GAMES/OLDGAME.ZIP",
                          "DELETED/DOCS/BDOC.TXT", "FILES/MISC/ZDOC.ZIP", "ALL.TXT", "NEW.TXT",
                          "ALL.HTM", "FILES.OK", "PARTS/A1UTIL.TXT", "WWW/IDX.HTM",
                          "WWW/I1.HTM", "WWW/I2.HTM", "WWW/I3.HTM"})
    EXPECT_EQ(fresh.count(rel), 1u) << rel << " after an undisturbed run";
  EXPECT_NE(fresh.at("FILES/UP/FILES.BBS").find("Upload 3 from the archive"), std::string::npos);
  EXPECT_NE(fresh.at("FILES/GAMES/FILES.BBS").find("@BASE@\\ARC\\GAMES\\OLDGAME.ZIP"),
            std::string::npos);
  for (const auto& [rel, bytes] : fresh) EXPECT_FALSE(IsWorkFile(rel)) << rel;

  // The length of an undisturbed run: the middle one of three on fresh copies, so one slow
  // moment of the machine does not push the kill points past the run's end.
  std::vector<double> lengths = {first.seconds};
  for (int i = 0; i < 2; ++i) {
    Installation timing;
    CopyBase(master.dir(), timing.dir());
    lengths.push_back(RunWhole(timing.dir()).seconds);
  }
  std::sort(lengths.begin(), lengths.end());
  const double run_length = lengths[1];

  const uint64_t seed = KillSeed();
  const int kills = KillCount();
  const bool bounded = std::getenv("TABULON_KILLS") == nullptr;
  std::mt19937_64 rng(seed);
  // The kill points spread over the whole run and a little beyond it.
  std::uniform_real_distribution<double> delay(0.0, run_length * 1.15);
  int inside = 0;
  std::set<std::string> left_by_kills;
  const auto started = std::chrono::steady_clock::now();
  int made = 0;
  for (int i = 0; i < kills; ++i) {
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - test_start).count();
    if (bounded && i > 0 && spent + kRunsPerKill * run_length > kDefaultBudgetSeconds) break;
    ++made;
    const double seconds = delay(rng);
    Installation inst;
    CopyBase(master.dir(), inst.dir());
    if (RunAndKill(inst.dir(), seconds)) ++inside;
    const Tree killed = Snapshot(inst.dir());
    for (const auto& [rel, bytes] : killed)
      if (IsWorkFile(rel)) left_by_kills.insert(std::regex_replace(rel, std::regex("[0-9]+"), "N"));
    std::vector<std::string> problems = CheckKilled(old, fresh, killed);
    const WholeRun next = RunWhole(inst.dir());
    if (next.exit_code != second.exit_code)
      problems.push_back("the next run ended with " + std::to_string(next.exit_code));
    for (const auto& p : Differences(fresh, Snapshot(inst.dir())))
      problems.push_back("after the next run: " + p);
    if (!problems.empty()) {
      ADD_FAILURE() << "kill " << i + 1 << " of " << kills << " after " << seconds * 1000
                    << " ms (TABULON_KILL_SEED=" << seed << ")" << Joined(problems)
                    << "\n--- log:\n" << LogOf(inst.dir());
    }
  }
  std::string left;
  for (const auto& name : left_by_kills) left += " " + name;
  std::cout << made << " kills (seed " << seed << "), " << inside
            << " during the run; a run takes " << run_length * 1000 << " ms; "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
            << " s of kills, "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - test_start).count()
            << " s in all; work files seen after kills:" << (left.empty() ? " none" : left) << "\n";
}

}  // namespace
