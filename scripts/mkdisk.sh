#!/usr/bin/env bash
# Makes a 720 KB disk image in Tarvel's CP/M format from the files of a folder:
#   scripts/mkdisk.sh FOLDER IMAGE
# Every regular file directly in FOLDER goes to user 0 under its name in upper case (CP/M names:
# up to 8 characters, a dot and up to 3). The image is a blank disk (E5h throughout) with the files
# copied on by cpmtools through rom/diskdefs; an existing IMAGE is only replaced when all went well.
set -euo pipefail

usage() { echo "usage: $0 FOLDER IMAGE" >&2; exit 2; }
[ $# -eq 2 ] || usage
folder=$1
image=$2
[ -d "$folder" ] || { echo "$0: $folder is not a folder" >&2; exit 1; }
command -v cpmcp >/dev/null || { echo "$0: cpmcp not found (Debian package cpmtools)" >&2; exit 1; }
diskdefs="$(cd "$(dirname "$0")/.." && pwd)/rom/diskdefs"
[ -f "$diskdefs" ] || diskdefs="$(cd "$(dirname "$0")" && pwd)/../share/tarvel/diskdefs"
[ -f "$diskdefs" ] || { echo "$0: rom/diskdefs not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$diskdefs" "$work/diskdefs"
head -c 737280 /dev/zero | tr '\0' '\345' >"$work/disk.img"

shopt -s nullglob dotglob
cpmname='^[A-Z0-9_$#@!&~-]{1,8}(\.[A-Z0-9_$#@!&~-]{1,3})?$'
count=0
for path in "$folder"/*; do
  [ -f "$path" ] || continue
  name=$(basename -- "$path")
  upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
  if ! [[ "$upper" =~ $cpmname ]]; then
    echo "$0: $name is not a CP/M file name (8.3)" >&2
    exit 1
  fi
  cp -- "$path" "$work/in"
  (cd "$work" && cpmcp -f tarvel disk.img in "0:$upper")
  count=$((count + 1))
done

cp "$work/disk.img" "$image.tmp$$"
mv -f "$image.tmp$$" "$image"
echo "$image: $count file(s)"
