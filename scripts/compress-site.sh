#!/usr/bin/env bash
# Writes a .gz (and a .br where brotli is installed) beside each file of the built site, for a
# server that sends the compressed file to a browser that accepts it.
#   scripts/compress-site.sh SITE_FOLDER
set -euo pipefail
site="$1"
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
