#!/usr/bin/env bash
# Makes a 720 KB disk image in Tarvel's CP/M format from the files of a folder:
#   scripts/mkdisk.sh FOLDER IMAGE          (installed by the package as tarvel-mkdisk)
# Every regular file directly in FOLDER goes to user 0 under its name in upper case (CP/M names:
# up to 8 characters, a dot and up to 3). The image is a blank disk (E5h throughout) with the files
# copied on by cpmtools through the disk definition; an existing IMAGE is only replaced when all went
# well.
set -euo pipefail

me=${0##*/}
usage() { echo "usage: $me FOLDER IMAGE" >&2; exit 2; }
fail() { echo "$me: $*" >&2; exit 1; }
[ $# -eq 2 ] || usage
folder=$1
image=$2
[ -d "$folder" ] || fail "$folder is not a folder"
command -v cpmcp >/dev/null || fail "cpmcp not found (Debian package cpmtools)"

# The disk definition, found from where this script lies: rom/diskdefs of the sources. The installed
# copy has the path to the package's data folder in this line instead.
diskdefs=$(dirname "$(readlink -f "$0")")/../rom/diskdefs
[ -f "$diskdefs" ] || fail "the disk definition $diskdefs is missing"

# cpmtools reads "diskdefs" from the folder it runs in (or its own system file), so it runs in a
# folder of ours that holds only the definition, the image and the file being copied.
work=$(mktemp -d)
partial=
trap 'rm -rf "$work"; [ -z "$partial" ] || rm -f "$partial"' EXIT
cp "$diskdefs" "$work/diskdefs"
head -c 737280 /dev/zero | tr '\0' '\345' >"$work/disk.img"

shopt -s nullglob dotglob
cpmname='^[A-Z0-9_$#@!&~-]{1,8}(\.[A-Z0-9_$#@!&~-]{1,3})?$'
declare -A taken=()
count=0
for path in "$folder"/*; do
  [ -f "$path" ] || continue
  name=$(basename -- "$path")
  upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
  [[ "$upper" =~ $cpmname ]] || fail "$name is not a CP/M file name (8.3)"
  [ -z "${taken[$upper]:-}" ] || fail "${taken[$upper]} and $name are both $upper on the disk"
  taken[$upper]=$name
  cp -- "$path" "$work/in"
  (cd "$work" && cpmcp -f tarvel disk.img in "0:$upper") || fail "$name: not copied onto the disk"
  count=$((count + 1))
done

partial=$image.tmp$$
cp "$work/disk.img" "$partial"
mv -f "$partial" "$image"
partial=
echo "$image: $count file(s)"
