#!/usr/bin/env bash
# shell_test.sh BUILD_DIR LIBDIR SCRIPT EXPECTED: `cmake --install` puts the SQLite
# extension into a prefix; Debian's sqlite3 shell loads it as a user does, with
# `.load horalux` and the prefix's library folder on the library path, and the
# script prints exactly EXPECTED, errors included.
set -euo pipefail
build=$1
libdir=$2
script=$3
expected=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component sqlite >/dev/null
[ -f "$prefix/$libdir/horalux.so" ] || { echo "no $libdir/horalux.so in the installation" >&2; exit 1; }
actual=$(LD_LIBRARY_PATH="$prefix/$libdir" sqlite3 -batch -init /dev/null :memory: <"$script" 2>&1) || true
if [ "$actual" != "$(cat "$expected")" ]; then
  diff -u "$expected" - <<<"$actual" >&2 || true
  exit 1
fi
echo "shell_test.sh: $(basename "$script") prints $(basename "$expected")"
