#!/usr/bin/env bash
# Removes what `make install` put in place, from the list it kept of CMake's install manifest
# (one installed file a line, DESTDIR included), and then the folders of the game's own that
# are left empty. Never a folder that holds something else.
#   scripts/uninstall.sh INSTALLED-FILES
set -euo pipefail
manifest="$1"
folders=()
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  path="$file"
  if [ -e "$path" ] || [ -L "$path" ]; then
    rm -f -- "$path"
    echo "removed $path"
  fi
  folders+=("$(dirname -- "$path")")
  # The desktop's type database forgets the level files' type with its file.
  case "$path" in
    */mime/packages/*.xml)
      command -v update-mime-database >/dev/null && update-mime-database "${path%/packages/*}" || true ;;
  esac
done <"$manifest"
# The folders the files were in, deepest first, while they are empty and belong to the game
# (share/zarvo-krenith, share/doc/zarvo-krenith and theirs); shared ones such as share/icons
# stay even when empty.
printf '%s\n' "${folders[@]}" | sort -u -r | while IFS= read -r dir; do
  case "$dir" in
    */zarvo-krenith|*/zarvo-krenith/*) rmdir -- "$dir" 2>/dev/null || true ;;
  esac
done
