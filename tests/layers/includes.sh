#!/bin/sh
# The source folders include downwards only. Each folder of src/ and tools/ has a layer below,
# and an #include "..." of a header in another folder must name a folder of a lower layer, so
# no two folders (nor the libraries built from them) can depend on each other. Only the
# window's folder includes SDL or X11.
#   tests/layers/includes.sh [SOURCE_DIR]
set -eu
cd "${1:-$(dirname "$0")/../..}"

# Lowest first, one layer a line; the folders of one line do not include each other. A front
# end's folder may include the headless host's, which every build has.
layers='src/files src/formats
src/pc
src/host
src/host/headless src/host/demo
src/host/window src/host/web src/host/libretro
src/machine
src/core
src/game src/editor
src/pages src/thumb tools tools/manpages'

find src tools -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort |
awk -v layers="$layers" '
  function folder(path) { sub("/[^/]*$", "", path); return path }
  BEGIN {
    n = split(layers, line, "\n")
    for (i = 1; i <= n; i++) {
      m = split(line[i], names, " ")
      for (j = 1; j <= m; j++) rank[names[j]] = i
    }
  }
  { exists[$0] = 1; file[++files] = $0 }
  END {
    if (files == 0) { print "no sources under src/ and tools/"; exit 1 }
    bad = 0
    for (k = 1; k <= files; k++) {
      f = file[k]
      from = folder(f)
      if (!(from in rank)) {
        printf "%s: its folder %s has no layer in tests/layers/includes.sh\n", f, from
        bad = 1
        continue
      }
      while ((getline text < f) > 0) {
        if (text ~ /^[ \t]*#[ \t]*include[ \t]*<(SDL|X11\/)/ && from != "src/host/window") {
          printf "%s: only src/host/window includes SDL or X11: %s\n", f, text
          bad = 1
        }
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
        name = text
        sub(/^[^"]*"/, "", name)
        sub(/".*$/, "", name)
        # As the compiler looks: beside the including file first, then from src/.
        if ((from "/" name) in exists) to = folder(from "/" name)
        else if (("src/" name) in exists) to = folder("src/" name)
        else continue  # a generated or outside header
        if (to == from) continue
        if (!(to in rank)) {
          printf "%s: includes %s, whose folder %s has no layer\n", f, name, to
          bad = 1
        } else if (rank[to] >= rank[from]) {
          printf "%s: includes %s, but %s is not below %s\n", f, name, to, from
          bad = 1
        }
      }
      close(f)
    }
    exit bad
  }'
