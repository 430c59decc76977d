#!/usr/bin/env bash
# Writes what the game's page downloads, as the build made it, into the docs that tell it: the
# text between "<!-- page sizes -->" and "<!-- end of page sizes -->" in each FILE is replaced
# by the figure (the files the page loads, whole, with brotli and with gzip, and the module's
# code). `make web` runs it, so the figures are the build's, never written by hand. A file
# whose figure is the same is left as it is.
#   scripts/page-sizes.sh SITE_FOLDER FILE...
set -euo pipefail
site="$1"
shift
# The files the game's page loads (the start of a visit, before any level is played).
page="zkgame.html zk.css zk.js zk-share.js zk-app.js favicon.svg zk-sizes.json zkpages.js zkpages.wasm zkpages.data"
sum() {  # the size of every file of the page with the suffix given ("" for the file itself)
  local total=0 f
  for f in $page; do
    [ -f "$site/$f$1" ] || { echo "page-sizes.sh: $site/$f$1 is missing" >&2; exit 1; }
    total=$((total + $(wc -c <"$site/$f$1")))
  done
  echo "$total"
}
kb() { echo $(( ($1 + 512) / 1024 )); }
whole="$(kb "$(sum "")")"
gzipped="$(kb "$(sum .gz)")"
code="$(kb "$(wc -c <"$site/zkpages.wasm")")"
if [ -f "$site/zkpages.wasm.br" ]; then
  figure="the game's page loads $whole KB, $(kb "$(sum .br)") KB with brotli ($gzipped KB with gzip), of which the module's code is $code KB ($(kb "$(wc -c <"$site/zkpages.wasm.br")") KB with brotli)"
else
  figure="the game's page loads $whole KB, $gzipped KB with gzip, of which the module's code is $code KB"
fi
for file in "$@"; do
  awk -v figure="$figure" '
    { line = $0 }
    index(line, "<!-- page sizes -->") {
      start = index(line, "<!-- page sizes -->") + length("<!-- page sizes -->")
      stop = index(line, "<!-- end of page sizes -->")
      if (stop > start) line = substr(line, 1, start - 1) figure substr(line, stop)
    }
    { print line }
  ' "$file" >"$file.new"
  if cmp -s "$file" "$file.new"; then rm -f "$file.new"; else mv -f "$file.new" "$file"; fi
done
echo "The pages: $figure."
