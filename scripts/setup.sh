#!/usr/bin/env bash
# Installs the Debian packages the project builds and plays with, and nothing when they are
# all present already. Uses apt-get as root, sudo otherwise.
#   scripts/setup.sh [--tests] [--browser] [--fuzz] [--dev]
set -euo pipefail

# Building and playing.
PACKAGES=(
  g++ cmake make pkg-config
  libsdl2-dev libpng-dev
  libx11-dev libxext-dev  # the window's own put of its pictures on X
  libboost-context-dev  # the program's own stack (the machine run to a deadline)
  retroarch-dev  # libretro.h, for the libretro cores
)
# With --tests, what the test suite and the benchmarks need besides (make test).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  desktop-file-utils appstream lintian dpkg-dev man-db groff-base file
  x11-xkb-utils  # setxkbmap, for the window tests on other keyboard layouts
  openbox        # a window manager, for the window tests of where a window reopens
  xfwm4 dbus-daemon wmctrl shared-mime-info xdg-utils libglib2.0-bin  # maximised windows, level files' type
  retroarch      # the libretro frontend the cores' test starts under Xvfb
)
# With --browser, also what the browser pages and their test (tests/web) need, looked for by
# command: node and npm may come from elsewhere than Debian, and Debian's npm would not
# install beside them. Playing needs none of it.
# With --fuzz, clang and its fuzzing and sanitizer runtime.
for option in "$@"; do
  case "$option" in
    --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
    --fuzz) PACKAGES+=(clang libclang-rt-14-dev) ;;
    --dev) PACKAGES+=(iwyu) ;;  # include-what-you-use, for the includes (docs/architecture.md)
    --browser)
      PACKAGES+=(libstb-dev)  # the page's PNG writer (stb_image_write)
      command -v emcc >/dev/null 2>&1 || PACKAGES+=(emscripten)
      command -v chromium >/dev/null 2>&1 || PACKAGES+=(chromium)
      command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
      command -v brotli >/dev/null 2>&1 || PACKAGES+=(brotli)  # the site's .br copies
      ;;
    *) echo "setup: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo -n)
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup: these packages are missing: ${missing[*]}" >&2
  echo "setup: run this script as root, or install sudo, or install them yourself:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq >/tmp/zk-setup.log 2>&1 || { tail -20 /tmp/zk-setup.log >&2; exit 1; }
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >>/tmp/zk-setup.log 2>&1 || { tail -20 /tmp/zk-setup.log >&2; echo "setup: apt-get install failed" >&2; exit 1; }
