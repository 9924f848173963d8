#!/usr/bin/env bash
# deb.sh BUILD_DIR VERSION LICENSE: CPack makes horalux_VERSION_ARCH.deb from the
# native build; the package holds the tool, its manual page, the copyright file,
# the changelog and lintian's overrides under /usr and names the libraries it
# needs; installed into this machine with dpkg, /usr/bin/horalux works; then the
# package is purged, also when a check fails. Installing needs root: without it
# the test is skipped (exit 77).
set -uo pipefail
build=$1
version=$2
license=$3

skip() { echo "deb.sh: skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package into this machine needs root (CI runs as root)"
# A horalux installed by someone else is theirs: neither replace nor remove it.
if dpkg-query -W -f='${Status}' horalux 2>/dev/null | grep -q ' installed$'; then
  skip "a horalux package is installed already"
fi
[ ! -e /usr/bin/horalux ] || skip "/usr/bin/horalux exists already"

status=0
fail() { echo "$*" >&2; status=1; }
work=$(mktemp -d)
installed=0
cleanup() {
  if [ $installed -eq 1 ]; then
    dpkg --purge horalux >/dev/null 2>&1 || echo "deb.sh: could not purge the package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

architecture=$(dpkg --print-architecture)
deb="$work/horalux_${version}_${architecture}.deb"
if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "cpack failed" >&2
  exit 1
fi
[ -f "$deb" ] || { echo "no $(basename "$deb"); cpack made: $(ls "$work")" >&2; exit 1; }

# The control fields.
for field in "Package=horalux" "Version=$version" "Architecture=$architecture"; do
  actual=$(dpkg-deb -f "$deb" "${field%%=*}")
  [ "$actual" = "${field#*=}" ] || fail "${field%%=*} is '$actual'"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in 'libc6' 'libstdc\+\+6'; do
  grep -qE "(^|, )$library \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $library: '$depends'"
done

# The files: exactly these, the program executable.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort)
wanted=$(printf '%s\n' "-rw-r--r-- ./usr/share/doc/horalux/copyright" "-rw-r--r-- ./usr/share/doc/horalux/changelog.gz" \
                       "-rw-r--r-- ./usr/share/man/man1/horalux.1.gz" "-rw-r--r-- ./usr/share/lintian/overrides/horalux" \
                       "-rwxr-xr-x ./usr/bin/horalux" | sort)
[ "$files" = "$wanted" ] || fail "the package holds:
$files"

# Installed, from /usr/bin.
installed=1
if ! dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log" >&2
  echo "dpkg -i failed" >&2
  exit 1
fi
first=$(/usr/bin/horalux --version | head -n 1)
[ "$first" = "horalux $version" ] || fail "/usr/bin/horalux --version wrote '$first'"
result=$(/usr/bin/horalux -d 2024-W01-3T14:05Z '%F %A %#Q')
[ "$result" = "2024-01-03 Wednesday 2024-W01-3" ] || fail "/usr/bin/horalux wrote '$result'"
cmp -s /usr/share/doc/horalux/copyright "$license" || fail "the copyright file is not the license"
page=$(man -w horalux 2>/dev/null)
[ "$page" = /usr/share/man/man1/horalux.1.gz ] || fail "man -w horalux found '$page'"

# Purged, nothing is left.
if dpkg --purge horalux >"$work/dpkg.log" 2>&1; then
  installed=0
else
  cat "$work/dpkg.log" >&2
  fail "dpkg --purge failed"
fi
for path in /usr/bin/horalux /usr/share/man/man1/horalux.1.gz /usr/share/doc/horalux \
            /usr/share/lintian/overrides/horalux; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done
[ $status -eq 0 ] && echo "deb.sh: $(basename "$deb") built, installed, run and purged"
exit $status
