#!/usr/bin/env bash
# reproducible.sh: two builds of the release from the same sources, in two build
# folders, with SOURCE_DATE_EPOCH set, give byte-identical DLLs, tools, reference
# pages and archives.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 1700000000)}
status=0
for run in one two; do
  dir="$top/build/reproducible-$run"
  rm -rf "$dir"
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DHORALUX_TESTS=OFF >/dev/null
  cmake --build "$dir" --target release >/dev/null
done
zip=$(basename "$(ls "$top"/build/reproducible-one/Horalux-*-x64.zip)")
for file in bin/plugins/Horalux.dll bin/horalux.exe reference.html "$zip"; do
  if cmp -s "$top/build/reproducible-one/$file" "$top/build/reproducible-two/$file"; then
    echo "identical: $file ($(sha256sum < "$top/build/reproducible-one/$file" | cut -c1-16)...)"
  else
    echo "DIFFERENT: $file" >&2
    status=1
  fi
done
python3 -m zipfile -l "$top/build/reproducible-one/$zip"
exit $status
