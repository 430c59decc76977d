#!/usr/bin/env bash
# Removes from the built site every file the build no longer makes (a module of an earlier
# layout, a page that was renamed), with its compressed copies, so the service worker never
# lists and caches a file of another version.
#   scripts/prune-site.sh SITE_FOLDER LIST_OF_NAMES
set -euo pipefail
site="$1"
list="$2"
for f in "$site"/*; do
  [ -f "$f" ] || continue
  name="$(basename "$f")"
  base="${name%.gz}"
  base="${base%.br}"
  case "$base" in sw.js | *.tmp | *.new) continue ;; esac
  grep -qxF "$base" "$list" || rm -f "$f"
done
