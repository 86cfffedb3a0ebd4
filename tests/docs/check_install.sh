#!/bin/sh
# make install into a temporary DESTDIR puts the programs, the manual pages and the sample
# where they belong, man shows the pages from there, and make uninstall takes everything away.
#   sh tests/docs/check_install.sh <source dir> <build dir with the programs>
# A missing tool is a failure, never a skip.
set -u
src=$1
build=$2
for tool in make man install; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "missing tool: $tool"
    exit 1
  fi
done

dest=$(mktemp -d) || exit 1
trap 'rm -rf "$dest"' EXIT
prefix=/usr/local

if ! make -s -C "$src" install-files INSTALL_FROM="$build" DESTDIR="$dest" >"$dest.log" 2>&1; then
  echo "make install-files failed:"
  cat "$dest.log"
  rm -f "$dest.log"
  exit 1
fi
rm -f "$dest.log"

status=0
for f in bin/tabulon bin/kordex bin/glyphed bin/tabulon-dos bin/kordex-dos bin/glyphed-dos; do
  [ -x "$dest$prefix/$f" ] || { echo "not installed: $prefix/$f"; status=1; }
done
for f in man1/tabulon.1 man1/kordex.1 man1/glyphed.1 man1/tabulon-dos.1 man1/kordex-dos.1 \
         man1/glyphed-dos.1 man5/tabulon.cfg.5 man5/tabulon-templates.5; do
  [ -f "$dest$prefix/share/man/$f" ] || { echo "not installed: $prefix/share/man/$f"; status=1; }
done
for f in TABULON.CFG AREAS.BBS AREA.TPL BIG.FNT FILES/UPLOADS/FILES.BBS; do
  [ -f "$dest$prefix/share/tabulon/examples/$f" ] ||
    { echo "not installed: $prefix/share/tabulon/examples/$f"; status=1; }
done
[ ! -e "$dest$prefix/share/tabulon/examples/run-demo.sh" ] ||
  { echo "the demo's script is installed with the sample"; status=1; }

# man finds each page by its name in the installed tree (and the -dos flavour's name too). The
# page is set justified: runs of blanks become one.
show() {
  MANPAGER=cat PAGER=cat MANWIDTH=80 man -M "$dest$prefix/share/man" "$@" 2>&1 | tr -s ' '
}
for check in "tabulon|keep the file areas of a BBS" "tabulon-dos|keep the file areas of a BBS" \
             "kordex|build the announce index" "glyphed|edit the banner fonts" \
             "5 tabulon.cfg|configuration of tabulon and kordex" \
             "tabulon-templates|templates and template variables"; do
  args=${check%%|*}
  text=${check#*|}
  # shellcheck disable=SC2086
  if ! show $args | grep -q "$text"; then
    echo "man -M $prefix/share/man $args does not show the page:"
    # shellcheck disable=SC2086
    show $args | head -5
    status=1
  fi
done

if ! make -s -C "$src" uninstall DESTDIR="$dest" >/dev/null 2>&1; then
  echo "make uninstall failed"
  status=1
fi
left=$(cd "$dest" && find . -type f -o -type l)
if [ -n "$left" ]; then
  echo "make uninstall left files behind:"
  echo "$left"
  status=1
fi
exit $status
