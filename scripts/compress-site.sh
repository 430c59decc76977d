#!/usr/bin/env bash
# Finishes the built site: zk-sizes.json with the size of each file the pages load (so their
# loading line counts decoded bytes whatever a server compresses), and a .gz (and a .br where
# brotli is installed) beside each file, for a server that sends the compressed file to a
# browser that accepts it.
#   scripts/compress-site.sh SITE_FOLDER
set -euo pipefail
site="$1"
sizes="{"
for f in "$site"/zkpages.js "$site"/zkpages.wasm "$site"/zkpages.data; do
  [ -f "$f" ] || continue
  [ "$sizes" = "{" ] || sizes="$sizes, "
  sizes="$sizes\"$(basename "$f")\": $(wc -c <"$f")"
done
new="$sizes}"
# Rewritten only when a size changed, so its compressed copies stay current.
if [ ! -f "$site/zk-sizes.json" ] || [ "$(cat "$site/zk-sizes.json")" != "$new" ]; then
  printf '%s\n' "$new" >"$site/zk-sizes.json.tmp" && mv "$site/zk-sizes.json.tmp" "$site/zk-sizes.json"
fi
have_brotli=0
command -v brotli >/dev/null 2>&1 && have_brotli=1
for f in "$site"/*; do
  case "$f" in *.gz|*.br) continue ;; esac
  [ -f "$f" ] || continue
  # Only when the file is newer than its compressed copies: a rebuild redoes what changed.
  if [ ! -f "$f.gz" ] || [ "$f" -nt "$f.gz" ]; then
    gzip -9 -n -k -f "$f"
  fi
  if [ "$have_brotli" = 1 ] && { [ ! -f "$f.br" ] || [ "$f" -nt "$f.br" ]; }; then
    brotli -q 11 -k -f "$f"
  fi
done
