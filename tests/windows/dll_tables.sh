#!/usr/bin/env bash
# dll_tables.sh OBJDUMP DLL: the DLL exports exactly the plug-in's five functions
# and imports from Windows system libraries and TakeCmd.dll only, so that it loads
# on a Windows machine with nothing else installed.
set -euo pipefail
objdump=$1
dll=$2
table=$("$objdump" -p "$dll")
exports=$(printf '%s\n' "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && NR > 1 {print $NF}' | sort | tr '\n' ' ')
imports=$(printf '%s\n' "$table" | awk '/DLL Name:/ {print toupper($3)}' | sort | tr '\n' ' ')
status=0
if [ "$exports" != "GetPluginInfo Help InitializePlugin ShutdownPlugin f_horalux " ]; then
  echo "unexpected exports: $exports" >&2
  status=1
fi
for name in $imports; do
  case $name in
    KERNEL32.DLL|USER32.DLL|ADVAPI32.DLL|MSVCRT.DLL|TAKECMD.DLL) ;;
    *) echo "unexpected import: $name" >&2; status=1 ;;
  esac
done
case " $imports" in *" TAKECMD.DLL "*) ;; *) echo "no import from TakeCmd.dll" >&2; status=1 ;; esac
echo "exports: $exports"
echo "imports: $imports"
exit $status
