#!/usr/bin/env bash
# lintian.sh BUILD_DIR VERSION PACKAGE...: CPack makes the Debian packages of the
# native build, and lintian finds nothing in any of them at the error and warning
# levels, none of the notes of a binary built without Debian's hardening flags or
# left with sections a stripped program drops, and no override but those of the
# package's own overrides file (usr/share/lintian/overrides/PACKAGE, installed
# from packaging/), each of them used. The changelog's latest entry is the
# package's version.
set -uo pipefail
build=$1
version=$2
shift 2
packages=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*" >&2; status=1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "cpack failed" >&2
  exit 1
fi
debs=()
for package in "${packages[@]}"; do
  deb=$(ls "$work/${package}_${version}"_*.deb 2>/dev/null)
  [ -f "$deb" ] || { echo "no ${package}_${version}_*.deb; cpack made: $(ls "$work")" >&2; exit 1; }
  debs+=("$deb")
done
made=$(cd "$work" && ls ./*.deb | wc -l)
[ "$made" -eq ${#packages[@]} ] || fail "cpack made $made packages: $(cd "$work" && ls ./*.deb)"

# Every tag, notes and overridden ones included, one a line: "X: PACKAGE: TAG ...".
# lintian warns on standard error that it runs as root, which is CI's way.
lintian --display-info --show-overrides --fail-on none "${debs[@]}" >"$work/lintian.log" 2>"$work/lintian.err" ||
  { cat "$work/lintian.err" >&2; fail "lintian failed"; }
tags=$(grep -E '^[A-Z]: ' "$work/lintian.log" | grep -v '^N: ')
echo "${tags:-lintian: no tags}"

# Errors and warnings, whatever they are.
grep -E '^[EW]: ' <<<"$tags" && fail "lintian reports errors or warnings"
# Notes that hardening flags or stripping would have prevented, unless overridden.
for tag in hardening-no-bindnow hardening-no-relro hardening-no-pie hardening-no-fortify-functions \
           binary-has-unneeded-section unstripped-binary-or-object unstripped-static-library; do
  grep -E "^[IP]: [^ ]+ $tag( |$)" <<<"$tags" && fail "lintian reports $tag"
done
grep -E "^[A-Z]: [^ ]+ (unused-override|mismatched-override)( |$)" <<<"$tags" && fail "an override matches nothing"

for i in "${!packages[@]}"; do
  package=${packages[$i]}
  root=$work/root-$package
  dpkg-deb -x "${debs[$i]}" "$root"
  # Overrides that the package does not hold.
  overridden=$(sed -n "s/^O: $package: \\([^ ]*\\).*/\\1/p" <<<"$tags" | sort -u)
  allowed=""
  if [ -f "$root/usr/share/lintian/overrides/$package" ]; then
    allowed=$(sed -n 's/^[^#][^ ]* \([^ ]*\).*/\1/p' "$root/usr/share/lintian/overrides/$package" | sort -u)
  fi
  [ "$overridden" = "$allowed" ] || fail "$package: overridden: '$overridden'; its overrides file has: '$allowed'"
  # The changelog's latest entry names this version.
  latest=$(zcat "$root/usr/share/doc/$package/changelog.gz" 2>/dev/null | head -n 1)
  [[ "$latest" == "horalux ($version) "* ]] || fail "$package: the changelog begins: '$latest'"
done

[ $status -eq 0 ] && echo "lintian.sh: ${packages[*]} are clean"
exit $status
