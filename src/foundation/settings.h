// The process-wide settings of a run, in one place.
//
// Every setting starts with its default here; InitServicesUnit gives the run-dependent ones
// theirs. The configuration reader fills them from TABULON.CFG and the command line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Settings {
  // Texts of dates and the log.
  std::array<std::string, 7> day_names = {"Sunday",   "Monday", "Thuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  std::array<std::string, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string log_classes = std::string(" +!\xFE@$%&:=*#-");  // LogClasses
  std::string log_file_name;                                   // LogFileName
  std::string snoop_pipe_name;                                 // SnoopPipeName

  // Run modes.
  bool debug_mode = false;          // DebugMode (DEBUGMODE, -T)
  bool wait_if_error = false;       // WaitIfError (WAITIFERROR, -W)
  bool sort_area_file_mode = false; // SortAreaFileMode (SORTAREAFILE)
  bool main_group_at_front = false; // MainGroupAtFront (MAINGROUPATFRONT)
  bool use_file_division = false;   // UseFileDivision (USEFILEDIVISION)

  uint16_t creation_date_flag = 0;  // CreationDateFlag (USEFCREATIONDATE): 0 or 8000h

  int64_t start_unix_time = 0;      // StartUnixTime
};

Settings& Cfg();

// Gives every setting its run-dependent default; runs once at program start.
void InitServicesUnit();
// Frees what the configuration and the area file built; only the first call does anything.
void DisposeConfiguration();
