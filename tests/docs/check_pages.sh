#!/bin/sh
# The manual pages render without a single warning, in groff and in mandoc's lint.
#   sh tests/docs/check_pages.sh <docs dir>
# A missing tool is a failure, never a skip.
set -u
docs=$1
status=0
for tool in groff mandoc; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "missing tool: $tool (Debian package $tool)"
    status=1
  fi
done
[ $status -eq 0 ] || exit 1

pages=$(ls "$docs"/*.[15] 2>/dev/null)
if [ -z "$pages" ]; then
  echo "no manual pages in $docs"
  exit 1
fi
for page in $pages; do
  out=$(groff -man -ww -z "$page" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "groff -man -ww -z $page (exit $rc):"
    echo "$out"
    status=1
  fi
  out=$(mandoc -T lint "$page" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "mandoc -T lint $page (exit $rc):"
    echo "$out"
    status=1
  fi
done
exit $status
