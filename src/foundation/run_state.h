// Process-wide state of a run that the exit step and the readers share.
#pragma once

#include <cstdint>
#include <string>

struct RunState {
  int32_t current_line_no = 0;     // CurrentLineNo: line of the configuration or area file being read
  std::string current_line_file;   // the file whose line that is, as the reader named it
  std::string error_context_text;  // ErrorContextText: that line, or a file or directory name
  std::string error_detail;        // ErrorDetail: an optional extra line of an error report
  bool busy_file_not_ours = true;  // BusyFileNotOurs: until StartUp has created our busy file
  std::string start_dir;           // StartDir: the current directory at start
};

RunState& Run();
