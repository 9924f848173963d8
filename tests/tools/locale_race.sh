#!/usr/bin/env bash
# locale_race.sh TOOL: several first runs at once that each need a locale not yet
# compiled (tools/make-locales into an empty folder, then the native tool in that
# locale) all find it whole: each writes the French name and nothing else, and no
# half-made folder is left behind.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for run in 1 2 3 4; do
  (
    LC_ALL=C "$top/tools/make-locales" "$dir" fr_FR &&
      LOCPATH=$dir LC_ALL=fr_FR.UTF-8 "$tool" -d 2024-02-05 '%A %B'
  ) >"$dir/out.$run" 2>"$dir/err.$run" &
done
wait
status=0
for run in 1 2 3 4; do
  out=$(cat "$dir/out.$run")
  err=$(cat "$dir/err.$run")
  if [ "$out" != "lundi février" ] || [ -n "$err" ]; then
    echo "run $run wrote '$out' and, on standard error, '$err'" >&2
    status=1
  fi
done
leftovers=$(find "$dir" -maxdepth 1 -name '.compiling-*')
[ -z "$leftovers" ] || { echo "left behind: $leftovers" >&2; status=1; }
exit $status
