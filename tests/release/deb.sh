#!/usr/bin/env bash
# deb.sh BUILD_DIR VERSION LICENSE: CPack makes the native build's Debian
# packages, each with its control fields and exactly its files under /usr:
#   horalux                 the tool, its manual page and lintian's overrides
#   libhoralux1             the shared library, with shlibs, symbols and ldconfig's trigger
#   libhoralux-dev          the header, the static library, the link and horalux.pc
#   libsqlite3-mod-horalux  the SQLite extension
# each with the copyright file and the changelog. Installed into this machine
# with dpkg, /usr/bin/horalux works, the loader knows libhoralux.so.1, a C
# program builds against the installed header and keeps its contract (abi.sh),
# and sqlite3 loads the extension by its name alone; then the packages are
# purged, also when a check fails, and nothing is left. Installing needs root:
# without it the test is skipped (exit 77).
set -uo pipefail
build=$1
version=$2
license=$3
here=$(dirname "$0")
packages=(horalux libhoralux1 libhoralux-dev libsqlite3-mod-horalux)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=/usr/lib/$multiarch

skip() { echo "deb.sh: skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package into this machine needs root (CI runs as root)"
# What someone else installed is theirs: neither replace nor remove it.
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$'; then
    skip "a $package package is installed already"
  fi
done
for path in /usr/bin/horalux "$libdir/libhoralux.so.1" "$libdir/horalux.so" /usr/include/horalux.h; do
  [ ! -e "$path" ] || skip "$path exists already"
done

status=0
fail() { echo "$*" >&2; status=1; }
work=$(mktemp -d)
installed=0
cleanup() {
  if [ $installed -eq 1 ]; then
    dpkg --purge "${packages[@]}" >/dev/null 2>&1 || echo "deb.sh: could not purge the packages" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

architecture=$(dpkg --print-architecture)
if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "cpack failed" >&2
  exit 1
fi
debs=()
for package in "${packages[@]}"; do
  deb="$work/${package}_${version}_${architecture}.deb"
  [ -f "$deb" ] || { echo "no $(basename "$deb"); cpack made: $(ls "$work")" >&2; exit 1; }
  debs+=("$deb")
done

# The control fields: by package, its section and what it depends on (the
# runtimes that dpkg-shlibdeps names, or the library of the same version).
runtimes='libc6 \(>= [^)]+\), libgcc-s1 \(>= [^)]+\), libstdc\+\+6 \(>= [^)]+\)'
declare -A section=([horalux]=utils [libhoralux1]=libs [libhoralux-dev]=libdevel [libsqlite3-mod-horalux]=libs)
declare -A depends=([horalux]="^$runtimes$" [libhoralux1]="^$runtimes$"
                    [libhoralux-dev]="^libhoralux1 \\(= ${version//./\\.}\\)$" [libsqlite3-mod-horalux]="^$runtimes$")
for i in "${!packages[@]}"; do
  package=${packages[$i]}
  deb=${debs[$i]}
  for field in "Package=$package" "Version=$version" "Architecture=$architecture" "Section=${section[$package]}" \
               "Priority=optional"; do
    actual=$(dpkg-deb -f "$deb" "${field%%=*}")
    [ "$actual" = "${field#*=}" ] || fail "$package: ${field%%=*} is '$actual'"
  done
  actual=$(dpkg-deb -f "$deb" Depends)
  grep -qE "${depends[$package]}" <<<"$actual" || fail "$package: Depends is '$actual'"
  [ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "$package: no long description"
done

# The files: exactly these, only the tool executable, and the control files.
declare -A wanted=(
  [horalux]="-rwxr-xr-x ./usr/bin/horalux
-rw-r--r-- ./usr/share/man/man1/horalux.1.gz
-rw-r--r-- ./usr/share/lintian/overrides/horalux"
  [libhoralux1]="-rw-r--r-- ./usr/lib/$multiarch/libhoralux.so.$version
lrwxrwxrwx ./usr/lib/$multiarch/libhoralux.so.1 -> libhoralux.so.$version
-rw-r--r-- ./usr/share/lintian/overrides/libhoralux1"
  [libhoralux-dev]="-rw-r--r-- ./usr/include/horalux.h
-rw-r--r-- ./usr/lib/$multiarch/libhoralux.a
lrwxrwxrwx ./usr/lib/$multiarch/libhoralux.so -> libhoralux.so.1
-rw-r--r-- ./usr/lib/$multiarch/pkgconfig/horalux.pc"
  [libsqlite3-mod-horalux]="-rw-r--r-- ./usr/lib/$multiarch/horalux.so
-rw-r--r-- ./usr/share/lintian/overrides/libsqlite3-mod-horalux")
declare -A controls=([horalux]="control md5sums" [libhoralux1]="control md5sums shlibs symbols triggers"
                     [libhoralux-dev]="control md5sums" [libsqlite3-mod-horalux]="control md5sums triggers")
for i in "${!packages[@]}"; do
  package=${packages[$i]}
  deb=${debs[$i]}
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $2 = $3 = $4 = $5 = ""; print }' | sed 's/^\([^ ]*\) *\(\.\/\)/\1 \2/' | sort)
  expected=$(printf '%s\n' "${wanted[$package]}" "-rw-r--r-- ./usr/share/doc/$package/copyright" \
                           "-rw-r--r-- ./usr/share/doc/$package/changelog.gz" | sort)
  [ "$files" = "$expected" ] || fail "$package holds:
$files"
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed -n 's|^\./\(.\)|\1|p' | sort | tr '\n' ' ')
  [ "$control" = "${controls[$package]} " ] || fail "$package: control files: $control"
done
dpkg-deb -I "${debs[1]}" triggers | grep -x 'activate-noawait ldconfig' >/dev/null || fail "libhoralux1 activates no ldconfig"
shlibs=$(dpkg-deb -I "${debs[1]}" shlibs)
[ "$shlibs" = "libhoralux 1 libhoralux1 (>= $version)" ] || fail "libhoralux1's shlibs: $shlibs"

# Installed, from /usr; the trigger has run ldconfig.
installed=1
if ! dpkg -i "${debs[@]}" >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log" >&2
  echo "dpkg -i failed" >&2
  exit 1
fi
first=$(/usr/bin/horalux --version | head -n 1)
[ "$first" = "horalux $version" ] || fail "/usr/bin/horalux --version wrote '$first'"
result=$(/usr/bin/horalux -d 2024-W01-3T14:05Z '%F %A %#Q')
[ "$result" = "2024-01-03 Wednesday 2024-W01-3" ] || fail "/usr/bin/horalux wrote '$result'"
for package in "${packages[@]}"; do
  cmp -s "/usr/share/doc/$package/copyright" "$license" || fail "$package: the copyright file is not the license"
done
page=$(man -w horalux 2>/dev/null)
[ "$page" = /usr/share/man/man1/horalux.1.gz ] || fail "man -w horalux found '$page'"
# /lib is /usr/lib on a merged system, where the cache may name either. Under
# pipefail, grep reads the whole list: with -q it would stop at the first match
# and the list's writer could die of SIGPIPE, failing the pipeline.
ldconfig -p | grep -E "libhoralux\.so\.1 .*=> (/usr)?/lib/$multiarch/libhoralux\.so\.1\$" >/dev/null ||
  fail "ldconfig does not know libhoralux.so.1"
"$here/abi.sh" "$version" "$here/abi_test.c" || fail "abi.sh failed against /usr"
loaded=$(sqlite3 -batch -init /dev/null :memory: '.load horalux' "SELECT horalux('2024-W01-3T14:05Z', '%F %A %#Q')" 2>&1)
[ "$loaded" = "2024-01-03 Wednesday 2024-W01-3" ] || fail "sqlite3 with .load horalux wrote: $loaded"

# Purged, nothing is left, and the loader forgets the library.
if dpkg --purge "${packages[@]}" >"$work/dpkg.log" 2>&1; then
  installed=0
else
  cat "$work/dpkg.log" >&2
  fail "dpkg --purge failed"
fi
for path in /usr/bin/horalux /usr/share/man/man1/horalux.1.gz /usr/include/horalux.h "$libdir/libhoralux.so.1" \
            "$libdir/libhoralux.so" "$libdir/libhoralux.a" "$libdir/pkgconfig/horalux.pc" "$libdir/horalux.so"; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done
for package in "${packages[@]}"; do
  for path in "/usr/share/doc/$package" "/usr/share/lintian/overrides/$package"; do
    [ ! -e "$path" ] || fail "$path is left after the purge"
  done
done
! ldconfig -p | grep 'libhoralux\.so\.1 ' >/dev/null || fail "ldconfig still knows libhoralux.so.1 after the purge"
[ $status -eq 0 ] && echo "deb.sh: ${packages[*]} built, installed, run and purged"
exit $status
