#!/usr/bin/env bash
# abi.sh VERSION ABI_TEST_C [PREFIX]: the installed library, under PREFIX (its
# pkg-config file found there) or the system's: it exports the C interface
# alone under the soname libhoralux.so.ABI, and a C program built against the
# installed header with pkg-config's flags, as a user builds one, keeps the
# header's contract once linked with the shared library and once statically.
set -uo pipefail
version=$1
source=$2
prefix=${3:-}
status=0
fail() { echo "abi.sh: $*" >&2; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "$prefix" ]; then
  pc=$(find "$prefix" -path '*/pkgconfig/horalux.pc' | head -n 1)
  [ -n "$pc" ] || { echo "abi.sh: no pkgconfig/horalux.pc under $prefix" >&2; exit 1; }
  export PKG_CONFIG_PATH=$(dirname "$pc")
fi
libdir=$(pkg-config --variable=libdir horalux) || { echo "abi.sh: pkg-config finds no horalux" >&2; exit 1; }
[ "$(pkg-config --modversion horalux)" = "$version" ] || fail "pkg-config --modversion horalux: $(pkg-config --modversion horalux)"
[ -f "$libdir/libhoralux.so.1" ] || fail "no $libdir/libhoralux.so.1"

# The shared library's name for the loader, and what it exports: the interface
# and its version node, nothing of the core or of the C++ runtime.
soname=$(objdump -p "$libdir/libhoralux.so.1" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libhoralux.so.1 ] || fail "the soname is '$soname'"
others=$(nm -D --defined-only "$libdir/libhoralux.so.1" | awk '{ print $3 }' | grep -v -E '^(horalux_[a-z0-9_]+@@HORALUX_1(\.[0-9]+)?|HORALUX_1(\.[0-9]+)?)$')
[ -z "$others" ] || fail "the shared library exports more than horalux_*: $others"

# Built as a user builds it: the shared library, found at run time where it is
# installed (through the library path for a prefix, as for any library there).
if cc -std=c99 -Wall -Werror -o "$work/shared" "$source" $(pkg-config --cflags --libs horalux) 2>"$work/cc.log"; then
  needed=$(objdump -p "$work/shared" | awk '$1 == "NEEDED" { print $2 }')
  grep -qx libhoralux.so.1 <<<"$needed" || fail "the shared build needs: $needed"
  LD_LIBRARY_PATH=${prefix:+$libdir} "$work/shared" "$version" || fail "the shared build fails"
else
  cat "$work/cc.log" >&2
  fail "cc against the shared library failed"
fi

# And statically: pkg-config --static gives the libraries the archive needs; the
# archive itself is named, since -lhoralux would take the shared library.
flags=$(pkg-config --static --cflags --libs horalux | sed 's/\(^\| \)-lhoralux\( \|$\)/\1-l:libhoralux.a\2/')
if cc -std=c99 -Wall -Werror -o "$work/static" "$source" $flags 2>"$work/cc.log"; then
  needed=$(objdump -p "$work/static" | awk '$1 == "NEEDED" { print $2 }')
  ! grep -q libhoralux <<<"$needed" || fail "the static build needs: $needed"
  "$work/static" "$version" || fail "the static build fails"
else
  cat "$work/cc.log" >&2
  fail "cc with pkg-config --static failed"
fi
exit $status
