/*
 * Stamps a message with its class, the time and a tag, then passes it to the monitor pipe and
 * after that to the log file. Both outputs share the one record in LogState, which also holds the
 * open file and a pointer to the settings. Until OpenLogFile has succeeded, messages reach only
 * the pipe. Closing keeps the settings pointer, which is what lets ReopenLogFile work without
 * arguments.
 */
#include "services/log_file.h"


#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "platform/host_open_files.h"
#include "platform/stamps.h"
#include "services/monitor_pipe.h"

const std::array<const char*, 12> kLogMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// Borrowed, not copied: the caller's record must live until the time is set back to nullptr.
const DateTimeRec* g_fixed_time = nullptr;

// The time of a log line to the second (a packed stamp holds even seconds only). Every log
// call also refreshes the date of today that the template variables read.
DateTimeRec CurrentLogTime() {
  GetPackedNow();
  if (g_fixed_time != nullptr) return *g_fixed_time;
  LocalFields f = LocalNow();
  return {static_cast<uint16_t>(f.year),   static_cast<uint16_t>(f.month),
          static_cast<uint16_t>(f.day),    static_cast<uint16_t>(f.hour),
          static_cast<uint16_t>(f.minute), static_cast<uint16_t>(f.second)};
}

// Keeps the last two digits of a non-negative value: 7 gives "07", 123 gives "23".
void AppendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

std::string FormatClock(const DateTimeRec& t) {
  std::string out;
  AppendTwoDigits(out, t.hour);
  out += ':';
  AppendTwoDigits(out, t.minute);
  out += ':';
  AppendTwoDigits(out, t.second);
  return out;
}

// Reads log.settings without a null test, so NamesLogFile must have returned true first.
bool ClassSelected(const LogFileRec& log, char log_class) {
  if (log.debug_writes_all && log.settings->debug_mode) return true;
  return log.settings->log_classes.find(log_class) != std::string::npos;
}

bool NamesLogFile(const LogFileRec& log) {
  return log.settings != nullptr && !log.settings->log_file_name.empty();
}

}  // namespace

void FixLogTimeForTests(const DateTimeRec* fixed) { g_fixed_time = fixed; }

LogFileRec& LogState() {
  static LogFileRec state;
  return state;
}

std::string FormatLogPrefix(char log_class) {
  DateTimeRec t = CurrentLogTime();
  std::string out(1, log_class);
  out += ' ';
  AppendTwoDigits(out, t.day);
  out += ' ';
  out += (t.month >= 1 && t.month <= 12) ? kLogMonthNames[t.month - 1] : "???";
  out += ' ';
  out += FormatClock(t);
  out += LogState().tag;
  return out;
}

void SendLogToMonitor(char log_class, std::string_view text) {
  if (!MonitorPipe().open) return;
  std::string message(1, log_class);
  message += ' ';
  message += FormatClock(CurrentLogTime());
  message += LogState().tag;
  AppendText(message, text);
  WriteMonitorPipe(message);
}

std::string MaskLogControlBytes(std::string_view text) {
  std::string masked(text);
  for (char& c : masked)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return masked;
}

void WriteLogLine(char log_class, std::string_view text) {
  SendLogToMonitor(log_class, text);
  LogFileRec& log = LogState();
  // The order matters: NamesLogFile rules out null settings before ClassSelected reads them.
  if (!NamesLogFile(log) || !log.file.IsOpen() || !ClassSelected(log, log_class)) return;
  std::string line = FormatLogPrefix(log_class);
  AppendText(line, MaskLogControlBytes(text));
  WriteFileLine(log.file, line);  // a failing log write is ignored; the run goes on
}

int OpenLogFile(const Settings& cfg) {
  LogFileRec& log = LogState();
  // Stored before the steps that can fail, so a later ReopenLogFile can try again with the same
  // settings.
  log.settings = &cfg;
  const std::string& name = cfg.log_file_name;
  int result = MakeDirPath(name);
  if (result < 0) return result;
  if (log.file.IsOpen()) CloseFileChecked(log.file);
  result = OpenOrCreateForAppend(log.file, name, kModeReadWrite);
  if (result < 0) return result;
  // Every line goes to the end of the file in one write, also while another program appends.
  HostAppendAlways(log.file.fd);
  return 0;
}

// The result is dropped: if the file stays closed, WriteLogLine skips it and the run goes on.
void ReopenLogFile() {
  if (NamesLogFile(LogState())) OpenLogFile(*LogState().settings);
}

void CloseLogFile(int code) {
  LogFileRec& log = LogState();
  if (!NamesLogFile(log)) return;
  // The code -1 marks a pause, not the end of the run, so no end line is written.
  if (code != -1) {
    WriteLogLine('+', "End (Exitcode " + std::to_string(code) + ")");
    if (log.file.IsOpen()) WriteFileLine(log.file, "");
  }
  if (log.file.IsOpen()) CloseFileChecked(log.file);
}

void StartLogMonitor(std::string_view pipe_name, std::string_view greeting) {
  CreateMonitorPipe(pipe_name, greeting);
}
