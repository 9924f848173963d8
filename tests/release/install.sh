#!/usr/bin/env bash
# install.sh BUILD_DIR VERSION [library]: `cmake --install` puts the tool, its manual page, the
# copyright file and the changelog into a prefix; the installed tool works and the page reads
# without complaint from man. With `library`, for a build that makes it, the library, its header,
# pkg-config file and static library, and the SQLite extension go beside them: a C program
# builds against them and keeps the header's contract (abi.sh), and SQLite loads the extension
# by its name.
set -euo pipefail
build=$1
version=$2
faces=${3:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
fail() { echo "$*" >&2; status=1; }

tool="$prefix/bin/horalux"
first=$("$tool" --version | head -n 1) || fail "installed tool: --version failed"
[ "$first" = "horalux $version" ] || fail "installed tool: --version wrote '$first'"
result=$("$tool" -d 2024-W01-3T14:05Z '%F %A %#Q') || fail "installed tool: the call failed"
[ "$result" = "2024-01-03 Wednesday 2024-W01-3" ] || fail "installed tool wrote: $result"
[ -s "$prefix/share/doc/horalux/copyright" ] || fail "no share/doc/horalux/copyright"
[ -s "$prefix/share/doc/horalux/changelog.gz" ] || fail "no share/doc/horalux/changelog.gz"
[ ! -e "$prefix/bin/horalux-host" ] || fail "the stand-in host is installed"

# The library's faces, where the build makes them.
if [ "$faces" = library ]; then
  libdir=$prefix/lib/$(gcc -print-multiarch)
  for file in "$libdir/libhoralux.so.1" "$libdir/libhoralux.so" "$libdir/libhoralux.a" "$libdir/pkgconfig/horalux.pc" \
              "$libdir/horalux.so" "$prefix/include/horalux.h"; do
    [ -e "$file" ] || fail "no ${file#"$prefix"/}"
  done
  # The archive holds the library's objects and nothing of the test platform
  # that the tests, fuzzers and benchmarks link in.
  members=$(ar t "$libdir/libhoralux.a") || fail "ar cannot list libhoralux.a"
  grep -q '^horalux\.cpp\.o$' <<<"$members" || fail "libhoralux.a lacks the interface's object: $members"
  ! grep -iE 'test|stand_in' <<<"$members" || fail "libhoralux.a holds objects of the tests"
  "$(dirname "$0")/abi.sh" "$version" "$(dirname "$0")/abi_test.c" "$prefix" || fail "abi.sh failed"
  loaded=$(LD_LIBRARY_PATH=$libdir sqlite3 -batch -init /dev/null :memory: '.load horalux' \
           "SELECT horalux('2024-W01-3T14:05Z', '%F %A %#Q')" 2>&1) || fail "sqlite3 could not load horalux: $loaded"
  [ "$loaded" = "2024-01-03 Wednesday 2024-W01-3" ] || fail "the SQLite extension wrote: $loaded"
fi

page="$prefix/share/man/man1/horalux.1.gz"
source=$(zcat "$page") || fail "the manual page is not compressed with gzip"
for text in '^\.TH HORALUX 1 ' '^\.SH NAME' '^horalux \\- ' '^\.SH SYNOPSIS' '^\.SH DESCRIPTION' '^\.SH OPTIONS' \
            '\\-\\-date' '\\-\\-file' '\\-\\-text' '\\-\\-utc' '\\-\\-help' '\\-\\-version' \
            '^\.SH THE DATE\\-TIME ARGUMENT' '^\.SS The padding clause' '^\.SH EXIT STATUS' '^\.SH ENVIRONMENT' \
            '^\.B TZ' 'LC_ALL' 'LC_TIME' 'LANG' '^\.B LOCPATH' '^\.SH SEE ALSO'; do
  grep -q -- "$text" <<<"$source" || fail "manual page lacks $text"
done
# The order in which the tool chooses the locale of names, as the page says it.
MANWIDTH=200 man -l "$page" 2>/dev/null | tr -s ' \n' ' ' | grep 'LC_ALL when set, else LC_TIME, else LANG' >/dev/null ||
  fail "manual page does not say which locale the names come from"
# The markers around the reference's generated tables are not text.
! grep -q -e '<!--' -e '\-\->' <<<"$source" || fail "manual page shows an HTML comment"
# man (with groff's warnings) reports nothing about the page.
problems=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed"
[ -z "$problems" ] || fail "man reports problems with the page: $problems"
# A quoted text, such as the prefix of the messages, stays on one line at every
# width a terminal is likely to have: a break inside it leaves a stray hyphen or
# an opening quote at the end of a line.
for width in $(seq 60 100); do
  broken=$(MANWIDTH=$width LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null |
           awk '{ opened = gsub(/“/, "&"); closed = gsub(/”/, "&") } opened != closed { print NR ": " $0 }')
  [ -z "$broken" ] || fail "at width $width a quotation breaks across lines: $broken"
done
exit $status
