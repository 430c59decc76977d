#!/usr/bin/env bash
# Writes the site's service worker: the list of the site's files with the SHA-256 of each, and
# the build's version (a hash of that list and of the worker's own text), put in front of the
# worker's code. Any change to any file gives a new version, and so a new worker the browser
# fetches in the background. Run after every other file of the site is in place.
#   scripts/site-worker.sh SITE_FOLDER WORKER_SOURCE
set -euo pipefail
site="$1"
source="$2"
list="$(cd "$site" && for f in *; do
  case "$f" in *.gz|*.br|sw.js) continue ;; esac
  [ -f "$f" ] && sha256sum "$f"
done)"
version="$( { printf '%s\n' "$list"; cat "$source"; } | sha256sum | cut -c1-16)"
out="$site/sw.js.new"
{
  echo "// Written by the build: the files of this version of the site and their SHA-256."
  echo "var zkSite = {"
  echo "  version: '$version',"
  echo "  files: {"
  printf '%s\n' "$list" | while read -r hash name; do echo "    '$name': '$hash',"; done
  echo "  },"
  echo "};"
  cat "$source"
} >"$out"
# Replaced whole, so a server never sends half a worker.
mv -f "$out" "$site/sw.js"
