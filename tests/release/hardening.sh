#!/usr/bin/env bash
# hardening.sh BINARY...: every compile unit of each binary built from our
# sources was compiled as Debian builds its packages, with the stack protector
# (-fstack-protector-strong) and position-independent code (-fPIC or -fPIE), as
# the compiler recorded its options in the debugging information. Exit status
# 77 (skipped) when a binary has no debugging information to tell from.
set -euo pipefail
status=0
for binary in "$@"; do
  units=$(readelf --debug-dump=info "$binary" 2>/dev/null | awk '
    /DW_TAG_compile_unit/ { if (name != "") print name "\t" producer; name = ""; producer = ""; inUnit = 1; next }
    /DW_TAG_/ { inUnit = 0 }
    inUnit && /DW_AT_producer/ { producer = $0 }
    inUnit && /DW_AT_name/ && name == "" { sub(/.*: /, ""); name = $0 }
    END { if (name != "") print name "\t" producer }')
  # Units of our sources only: the C runtime brings startup files of its own.
  ours=$(grep -E '^[^	]*\.cpp	' <<<"$units" || true)
  if [ -z "$ours" ]; then
    echo "hardening.sh: $binary has no debugging information to read the options from" >&2
    exit 77
  fi
  while IFS=$'\t' read -r name producer; do
    for option in -fstack-protector-strong '-fPI[CE]'; do
      grep -qE -- "(^| )$option( |$)" <<<"$producer" ||
        { echo "hardening.sh: $(basename "$binary"): $name was built without $option" >&2; status=1; }
    done
  done <<<"$ours"
done
exit $status
