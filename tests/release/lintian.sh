#!/usr/bin/env bash
# lintian.sh BUILD_DIR VERSION OVERRIDES: CPack makes the Debian package of the
# native build, and lintian finds nothing in it at the error and warning levels,
# none of the notes of a binary built without Debian's hardening flags or left
# with sections a stripped program drops, and no override but those of the
# package's overrides file, each of them used. The changelog's latest entry is
# the package's version.
set -uo pipefail
build=$1
version=$2
overrides=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*" >&2; status=1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "cpack failed" >&2
  exit 1
fi
deb=$(ls "$work"/horalux_"$version"_*.deb 2>/dev/null)
[ -f "$deb" ] || { echo "no horalux_${version}_*.deb; cpack made: $(ls "$work")" >&2; exit 1; }

# Every tag, notes and overridden ones included, one a line: "X: horalux: TAG ...".
# lintian warns on standard error that it runs as root, which is CI's way.
lintian --display-info --show-overrides --fail-on none "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
  { cat "$work/lintian.err" >&2; fail "lintian failed"; }
tags=$(grep -E '^[A-Z]: ' "$work/lintian.log" | grep -v '^N: ')
echo "${tags:-lintian: no tags}"

# Errors and warnings, whatever they are.
grep -E '^[EW]: ' <<<"$tags" && fail "lintian reports errors or warnings"
# Notes that hardening flags or stripping would have prevented, unless overridden.
for tag in hardening-no-bindnow hardening-no-relro hardening-no-pie hardening-no-fortify-functions \
           binary-has-unneeded-section unstripped-binary-or-object; do
  grep -E "^[IP]: [^ ]+ $tag( |$)" <<<"$tags" && fail "lintian reports $tag"
done
# Overrides that the package does not hold, or that no longer match anything.
overridden=$(sed -n 's/^O: [^ ]* \([^ ]*\).*/\1/p' <<<"$tags" | sort -u)
allowed=$(sed -n 's/^[^#][^ ]* \([^ ]*\).*/\1/p' "$overrides" | sort -u)
[ "$overridden" = "$allowed" ] || fail "overridden: '$overridden'; the overrides file has: '$allowed'"
grep -E "^[A-Z]: [^ ]+ (unused-override|mismatched-override)( |$)" <<<"$tags" && fail "an override matches nothing"

# The changelog's latest entry names this version.
dpkg-deb -x "$deb" "$work/root"
latest=$(zcat "$work/root/usr/share/doc/horalux/changelog.gz" 2>/dev/null | head -n 1)
[[ "$latest" == "horalux ($version) "* ]] || fail "the changelog begins: '$latest'"

[ $status -eq 0 ] && echo "lintian.sh: $(basename "$deb") is clean"
exit $status
