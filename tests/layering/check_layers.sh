#!/bin/sh
# The layering of src/: every folder has a rank, and a source file may include headers of its
# own folder and of lower ranks only. The programs do not include each other. A folder missing
# from the table fails too, so a new folder is given its place on purpose.
#
# A second rule keeps the calls of the operating system (and the system headers they need) in
# src/platform; src/dosplatform, at the same rank, reaches the system only through it. It is
# switched by CHECK_SYSTEM_CALLS below.
#
# Usage: check_layers.sh SRC_DIR     (exit 0 when the tree keeps both rules)
set -u

# 1 while every system call lives in the platform folders; 0 turns the second rule off.
CHECK_SYSTEM_CALLS=1

src=${1:?usage: check_layers.sh SRC_DIR}
[ -d "$src" ] || { echo "no such folder: $src"; exit 2; }

find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort | xargs awk -v src="$src" \
    -v check_calls="$CHECK_SYSTEM_CALLS" '
BEGIN {
  # The same ranks as the project hooks use.
  rank["platform"] = 0; rank["dosplatform"] = 0
  rank["foundation"] = 1
  rank["console"] = 2
  rank["services"] = 3
  rank["template"] = 4
  rank["config"] = 5
  rank["filebase"] = 6; rank["interchange"] = 6; rank["lifecycle"] = 6
  rank["tabulon"] = 7; rank["kordex"] = 7; rank["glyphed"] = 7
  program_rank = 7
  system_folder["platform"] = 1

  # Calls of the system, and the headers that declare them.
  calls = "open|openat|creat|read|write|pread|pwrite|lseek|close|stat|lstat|fstat|fstatat|statx|" \
          "access|rename|renameat|unlink|unlinkat|mkdir|rmdir|link|symlink|readlink|chmod|" \
          "fchmod|chown|utime|utimes|utimensat|futimens|truncate|ftruncate|fsync|fdatasync|" \
          "mkstemp|mkfifo|opendir|readdir|closedir|getcwd|chdir|dup|dup2|pipe|fork|vfork|" \
          "execl|execlp|execle|execv|execve|execvp|execvpe|posix_spawn|posix_spawnp|waitpid|" \
          "kill|raise|signal|sigaction|sigprocmask|ioctl|fcntl|flock|uname|statvfs|fstatvfs|" \
          "setrlimit|getrlimit|nanosleep|usleep|sleep|isatty|tcgetattr|tcsetattr|" \
          "getxattr|setxattr|lgetxattr|lsetxattr|fgetxattr|fsetxattr|listxattr|llistxattr|" \
          "removexattr|lremovexattr"
  call_re = "(^|[^.>:_A-Za-z0-9]|[^:_A-Za-z0-9]::)(" calls ") *\\("
  header_re = "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|signal|csignal|spawn|dirent|termios|" \
              "poll|sys/[a-z_]+)\\.h?>"
  failed = 0
}
FNR == 1 {
  rel = substr(FILENAME, length(src) + 2)
  n = split(rel, part, "/")
  dir = (n > 1) ? part[1] : ""
  if (!(dir in rank)) {
    print rel ": folder \"" dir "\" has no place in the layer table"
    failed = 1
  }
  in_block = 0
}
{
  line = $0
  # Comments say what they like.
  if (in_block) {
    if (index(line, "*/") == 0) next
    line = substr(line, index(line, "*/") + 2); in_block = 0
  }
  if (line ~ /^[ \t]*\/\//) next
  if (line ~ /^[ \t]*\/\*/ && index(line, "*/") == 0) { in_block = 1; next }
  sub(/\/\/.*$/, "", line)

  if (line ~ /^[ \t]*#[ \t]*include[ \t]*"/) {
    inc = line
    sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    if (split(inc, q, "/") > 1 && (q[1] in rank) && (dir in rank) && q[1] != dir &&
        (rank[q[1]] > rank[dir] || (rank[dir] == program_rank && rank[q[1]] == program_rank))) {
      print rel ":" FNR ": includes a higher folder: " $0
      failed = 1
    }
  }
  if (check_calls && !(dir in system_folder) &&
      (line ~ header_re || (line !~ /^[ \t]*#/ && line ~ call_re))) {
    print rel ":" FNR ": calls the system outside src/platform: " $0
    failed = 1
  }
}
END { exit failed }'
