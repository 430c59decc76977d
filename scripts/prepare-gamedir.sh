#!/usr/bin/env bash
# Prepares the game folder, where both programs run: the pictures the build made are copied
# in every time; a shipped level is copied only when the folder has no such file or still
# holds the copy shipped before, so a level or zkrent.cfg a user made or changed is kept.
set -euo pipefail
build="$1"
dir="$2"
art="$build/assets"
mkdir -p "$dir"
manifest="$dir/.shipped"
touch "$manifest"

shipped_hash() { awk -v f="$1" '$2 == f { print $1 }' "$manifest"; }

if [ ! -d "$art" ]; then
  echo "prepare-gamedir: no built art in $art yet" >&2
  exit 0
fi

newmanifest="$(mktemp)"
for src in "$art"/*; do
  [ -f "$src" ] || continue
  name="$(basename "$src")"
  case "$name" in
    *.png|*.txt) continue ;;
  esac
  dst="$dir/$name"
  new="$(sha256sum "$src" | cut -d' ' -f1)"
  case "$name" in
    *.pcx)
      cp -f "$src" "$dst" ;;
    *)
      old="$(shipped_hash "$name")"
      if [ ! -e "$dst" ]; then
        cp "$src" "$dst"
      elif [ -n "$old" ] && [ "$(sha256sum "$dst" | cut -d' ' -f1)" = "$old" ]; then
        cp -f "$src" "$dst"
      else
        # made or changed by the user: keep it, and stop tracking it as ours
        continue
      fi ;;
  esac
  echo "$new $name" >> "$newmanifest"
done
mv "$newmanifest" "$manifest"
