#!/usr/bin/env bash
# Writes one of five real Traditional Chinese texts, 80 columns wide, in
# UTF-8 on standard output, made from the Debian packages that hold them:
#
#   man-bash        bash(1) of manpages-zh, its first 700 lines
#   man-systemctl   systemctl(1) of manpages-zh, its first 700 lines
#   reference-ch01  chapter 1 of the Debian Reference (debian-reference-zh-tw),
#                   its first 700 lines
#   maint-start     chapter 1 of the New Maintainers' Guide (maint-guide-zh-tw)
#   maint-dreq      chapter 4 of the New Maintainers' Guide, its first 600 lines
#
# Manual pages go through man(1) and col -b as a reader pipes them (tabs
# kept); HTML chapters through w3m -dump, with East Asian ambiguous
# characters (“ ” • □ ━) two columns wide, as KIVO sets them, so that a line
# of 80 columns for w3m is one of 80 for KIVO. Everything that could change
# the text is fixed: locale, width, no user configuration.
#
# Usage: scripts/real_text.sh NAME      (NAME as above; "list" names them)
# Exit status 77, with the reason on standard error, when a package or a
# tool it needs is not installed; 2 for an unknown name.
set -euo pipefail
names="man-bash man-systemctl reference-ch01 maint-start maint-dreq"
name=${1:-}
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset MANOPT MANPATH MANSECT MAN_KEEP_FORMATTING MANROFFOPT GROFF_SGR GROFF_NO_SGR
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home

need() {  # need FILE PACKAGE
  if [ ! -r "$1" ]; then
    echo "$2 is not installed ($1)" >&2
    exit 77
  fi
}
tool() {  # tool PROGRAM PACKAGE
  if ! command -v "$1" >/dev/null; then
    echo "$2 is not installed (no $1)" >&2
    exit 77
  fi
}

manual() {  # manual PAGE LINES
  local page=/usr/share/man/zh_TW/man1/$1.1.gz
  need "$page" manpages-zh
  tool man man-db
  tool col bsdextrautils
  MANWIDTH=80 man -l "$page" 2>/dev/null | col -b >"$home/text"
  head -n "$2" "$home/text"
}

chapter() {  # chapter FILE PACKAGE LINES
  need "$1" "$2"
  tool w3m w3m
  w3m -dump -cols 80 -T text/html -I UTF-8 -O UTF-8 -o east_asian_width=1 "$1" >"$home/text"
  head -n "$3" "$home/text"
}

case $name in
  list) echo "$names" ;;
  man-bash) manual bash 700 ;;
  man-systemctl) manual systemctl 700 ;;
  reference-ch01) chapter /usr/share/debian-reference/ch01.zh-tw.html debian-reference-zh-tw 700 ;;
  maint-start)
    chapter /usr/share/doc/maint-guide-zh-tw/html/start.zh-tw.html maint-guide-zh-tw 1000000
    ;;
  maint-dreq) chapter /usr/share/doc/maint-guide-zh-tw/html/dreq.zh-tw.html maint-guide-zh-tw 600 ;;
  *)
    echo "Usage: $0 NAME (one of: $names)" >&2
    exit 2
    ;;
esac
