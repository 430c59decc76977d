#!/usr/bin/env bash
# Builds both programs' pages with Emscripten and drives them in headless Chromium against the
# native build's programs and art. Skips (exit 0) where emscripten, chromium, node or npm is
# missing, or where playwright-core cannot be installed. TEST is the test's script in this
# folder (web_test.js when not given), or `build` to build the pages and install
# playwright-core only; with ZK_WEB_BUILT=1 the pages are taken as built.
#   tests/web/run.sh NATIVE_BUILD WEB_BUILD [TEST]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
native="$(cd "$1" && pwd)"
mkdir -p "$2"
web="$(cd "$2" && pwd)"

skip() {
  echo "[  SKIPPED ] web pages: $*"
  exit 0
}
for tool in emcmake em++ node npm; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 ||
  skip "chromium is not installed"
[ -f "$native/assets/.stamp" ] || skip "the native build has no art yet (build zk_assets)"

# The JavaScript optimiser of Debian's emscripten finds its modules only here.
export NODE_PATH=/usr/share/nodejs
if [ "${ZK_WEB_BUILT:-}" != 1 ]; then
  emcmake cmake -S "$source_dir" -B "$web" -DCMAKE_BUILD_TYPE=Release \
    -DZK_WEB_ASSETS="$native/assets" -DZK_WEB_ICONS="$native/packaging/icons" >"$web.configure.log" 2>&1 ||
    { cat "$web.configure.log"; exit 1; }
  cmake --build "$web" -j "${ZK_WEB_JOBS:-2}" --target zk_web_site >"$web.build.log" 2>&1 ||
    { tail -40 "$web.build.log"; exit 1; }
fi

cd "$here"
if ! node -e "require.resolve('playwright-core')" >/dev/null 2>&1; then
  npm ci --no-audit --no-fund --silent >/dev/null 2>&1 || skip "playwright-core cannot be installed (npm ci)"
fi
[ "${3:-}" = build ] && { echo "the pages are built in $web/site"; exit 0; }
exec node "$here/${3:-web_test.js}" "$web/site" "$native" "$web/test-shots"
