#!/usr/bin/env bash
# install.sh BUILD_DIR: `cmake --install` puts the native tool and its manual page
# into a prefix, and the installed tool works.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
result=$("$prefix/bin/horalux-host" --call @horalux '2024-W01-3T14:05Z,%F %A %#Q')
if [ "$result" != "2024-01-03 Wednesday 2024-W01-3" ]; then
  echo "installed tool wrote: $result" >&2
  status=1
fi
page="$prefix/share/man/man1/horalux-host.1"
for text in '^\.TH HORALUX-HOST 1' '^\.SH SYNOPSIS' '^\.SH THE DATE\\-TIME ARGUMENT' '^\.SS The padding clause'; do
  grep -q "$text" "$page" || { echo "manual page lacks $text" >&2; status=1; }
done
if command -v man >/dev/null 2>&1 && ! MANWIDTH=80 man -l "$page" 2>&1 >/dev/null | grep -q . ; then
  :
elif command -v man >/dev/null 2>&1; then
  echo "man reports problems with the page:" >&2
  MANWIDTH=80 man -l "$page" 2>&1 >/dev/null | head >&2
  status=1
fi
exit $status
