#!/usr/bin/env bash
# Writes a seed corpus for fuzz_image_load: small valid files of every
# format, each behind the byte that selects its decoder.
set -euo pipefail
tool="$1"
out="$2"
mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
head -c $((19 * 13 * 3)) /dev/urandom > "$scratch/rgb.raw"
head -c $((19 * 13)) /dev/urandom > "$scratch/mono.raw"
seed() {  # selector ext pixel-format raw [settings...]
  local selector="$1" ext="$2" format="$3" raw="$4"
  shift 4
  "$tool" save "$ext" 19 13 "$format" "$scratch/$raw" "$scratch/file.$ext" "$@"
  { printf "\\x$(printf %02x "$selector")"; cat "$scratch/file.$ext"; } > "$out/$ext-$format-$#-$RANDOM"
}
seed 0 ppm RGB8 rgb.raw
seed 0 pgm Mono8 mono.raw binary=0
seed 1 bmp RGB8 rgb.raw
seed 1 bmp Mono8 mono.raw indexed=1
seed 2 jpg RGB8 rgb.raw
seed 2 jpg Mono8 mono.raw progressive=1
seed 3 tif RGB8 rgb.raw
seed 3 tif Mono8 mono.raw compression=packbits
seed 3 tif RGB8 rgb.raw compression=jpeg
seed 4 jp2 RGB8 rgb.raw
seed 4 j2k Mono8 mono.raw quality=100
seed 5 png RGB8 rgb.raw
seed 5 png Mono8 mono.raw interlaced=1
seed 6 cvxi Mono8 mono.raw
