#!/usr/bin/env bash
# The installed game, as a player's machine gets it. Installs the build into a temporary
# DESTDIR (or builds the .deb and unpacks it), makes the installed tree read-only and runs the
# installed programs headless from an empty folder, with HOME and XDG_DATA_HOME in a temporary
# folder: the same first menu frame as the build tree, the editor's saves in the player's
# folder over the shipped levels, and the game playing them.
#   tests/install/run.sh BUILD tree|metadata|package|readonly-mount|desktop|levels|reproducible
# A missing tool is a skip with the reason ("[  SKIPPED ]"), not a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
mode="$2"
version="${ZK_VERSION:?the project version, from CMake}"
# The libretro cores' folder under the prefix ("" when the build has no cores).
cores="${ZK_LIBRETRO_CORE_DIR:-}"

skip() {
  echo "[  SKIPPED ] install ($mode): $*"
  exit 0
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}
[ -f "$build/assets/.stamp" ] || skip "the build has no art yet (build zk_assets)"

work="$(mktemp -d "${TMPDIR:-/tmp}/zk-install.XXXXXX")"
# The read-only tree must be made writable again before it can be removed.
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

# install ROOT: the build installed under ROOT with the prefix /usr, then made read-only.
install_tree() {
  DESTDIR="$1" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }
}

# run NAME ROOT|- PROGRAM SCRIPT-TEXT: runs bin/PROGRAM of ROOT (or the build's own with "-")
# headless in $work/run/NAME, a fresh folder; the player's folder is $work/xdg/zarvo-krenith.
# Leaves status, stdout and stderr in that folder.
run() {
  local name="$1" root="$2" program="$3" script="$4" exe
  if [ "$root" = - ]; then
    case "$program" in
      zkgame) exe="$build/src/game/zkgame" ;;
      zkedit) exe="$build/src/editor/zkedit" ;;
    esac
  else
    exe="$root/usr/bin/$program"
    [ -x "$exe" ] || exe="$root/usr/games/$program"  # the .deb's place for them
  fi
  local dir="$work/run/$name"
  mkdir -p "$dir"
  printf '%s\n' "$script" >"$dir/script.txt"
  set +e
  (cd "$dir" && HOME="$work/home" XDG_DATA_HOME="$work/xdg" "$exe" --headless script.txt \
    >stdout.txt 2>stderr.txt)
  echo $? >"$dir/status"
  set -e
}
status_is() {
  local name="$1" want="$2" got
  got="$(cat "$work/run/$name/status")"
  [ "$got" = "$want" ] ||
    fail "$name: exit status $got, not $want: $(cat "$work/run/$name/stderr.txt")"
}
same() {
  cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"
}

# The build tree's game folder, as make play prepares it, for the frames to compare with.
build_folder() {
  mkdir -p "$1"
  cp "$build"/assets/*.pcx "$build"/assets/zklevel.* "$1"/
}
run_in_folder() {  # like run, but in a prepared game folder as the current folder
  local name="$1" folder="$2" program="$3" script="$4"
  cp -r "$folder" "$work/run/$name"
  run "$name" - "$program" "$script"
}

menu_script='clock 12:00:00.00
wait 300
dump menu.dmp
shot menu.png
tap Escape
wait 300'

# The menu's first frame of the programs in ROOT against the build tree's.
check_menu() {
  local root="$1" tag="$2"
  rm -rf "$work/xdg" "$work/home"
  mkdir -p "$work/home"
  run "$tag-menu" "$root" zkgame "$menu_script"
  status_is "$tag-menu" 0
  [ -d "$work/xdg/zarvo-krenith" ] || fail "$tag: the player's folder was not made"
  same "$work/run/$tag-menu/menu.dmp" "$work/run/build-menu/menu.dmp" "$tag: first menu frame"
  same "$work/run/$tag-menu/stdout.txt" "$work/run/build-menu/stdout.txt" "$tag: closing line"
}

case "$mode" in
tree)
  mkdir -p "$work/run"
  build_folder "$work/build-folder"
  run_in_folder build-menu "$work/build-folder" zkgame "$menu_script"
  status_is build-menu 0

  root="$work/root"
  install_tree "$root"
  chmod -R a-w "$root"
  shipped="$root/usr/share/zarvo-krenith"
  check_menu "$root" tree
  player="$work/xdg/zarvo-krenith"

  # The editor opens the shipped level 3, erases its first enemy and moves the next, saves it
  # as 3 (over the shipped one, after the overwrite question) and as the new level 9.
  cp "$shipped/zklevel.3" "$work/shipped.3"
  run edit "$root" zkedit 'wait 500
tap F5
wait 100
type 3
tap Return
wait 300
tap Delete
tap Right
tap Right
tap Down
wait 100
tap F6
wait 100
type 3
tap Return
wait 100
screen ask.txt
tap Y
wait 300
tap F6
wait 100
type 9
tap Return
wait 300
tap Escape
wait 300'
  status_is edit 0
  grep -q "^Level exists! Overwrite?" "$work/run/edit/ask.txt" ||
    fail "the editor did not ask before saving over the shipped level 3: $(cat "$work/run/edit/ask.txt")"
  [ -f "$player/zklevel.3" ] && [ -f "$player/zklevel.9" ] ||
    fail "the editor's saves are not in the player's folder: $(ls "$player")"
  same "$shipped/zklevel.3" "$work/shipped.3" "the installed level 3 changed"
  cmp -s "$player/zklevel.3" "$shipped/zklevel.3" && fail "the saved level 3 is the shipped one"
  same "$player/zklevel.3" "$player/zklevel.9" "levels 3 and 9 as saved"
  [ -z "$(find "$player" -name '*.tmp')" ] || fail "a scratch file was left in the player's folder"

  # Levels 1 and 2 of the player's own, one still enemy above the ship each: one shot clears
  # them, and the game goes on to level 3.
  level='\377\377\0\0\0\0\0\0\0\0\0\0\0\0\210\0\0\0\0\026\207\0\0\0\0\110'
  printf "$level" >"$player/zklevel.1"
  printf "$level" >"$player/zklevel.2"
  play_script='clock 12:00:00.00
wait 300
tap Return
wait 1500
tap Left Ctrl
wait 4200
tap Left Ctrl
wait 4500
dump level3.dmp
shot level3.png
tap Escape
wait 500
tap Escape
wait 500'
  # What the game shows of a level 3 in a plain game folder, with the same first two levels.
  for which in player shipped; do
    mkdir -p "$work/$which-folder"
    build_folder "$work/$which-folder"
    cp "$player/zklevel.1" "$player/zklevel.2" "$work/$which-folder/"
  done
  cp "$player/zklevel.3" "$work/player-folder/"
  run_in_folder build-player "$work/player-folder" zkgame "$play_script"
  run_in_folder build-shipped "$work/shipped-folder" zkgame "$play_script"
  status_is build-player 0
  status_is build-shipped 0
  cmp -s "$work/run/build-player/level3.dmp" "$work/run/build-shipped/level3.dmp" &&
    fail "the fixture levels do not reach level 3 (both runs show the same screen)"

  run play-mine "$root" zkgame "$play_script"
  status_is play-mine 0
  same "$work/run/play-mine/level3.dmp" "$work/run/build-player/level3.dmp" \
    "the installed game playing the player's level 3"
  rm "$player/zklevel.3"
  run play-shipped "$root" zkgame "$play_script"
  status_is play-shipped 0
  same "$work/run/play-shipped/level3.dmp" "$work/run/build-shipped/level3.dmp" \
    "the installed game playing the shipped level 3 again"

  # --gamedir to a folder that is not there: one line, exit 1, before anything runs.
  set +e
  err="$(cd "$work" && HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
    "$root/usr/bin/zkgame" --gamedir "$work/missing" --headless run/build-menu/script.txt 2>&1)"
  rc=$?
  set -e
  [ "$rc" = 1 ] || fail "--gamedir to a missing folder: exit status $rc"
  [ "$err" = "zkgame: game folder $work/missing: No such file or directory" ] ||
    fail "--gamedir to a missing folder: $err"
  # --help names the folders in use.
  help="$(cd "$work" && HOME="$work/home" XDG_DATA_HOME="$work/xdg" "$root/usr/bin/zkedit" --help)"
  grep -qF "Player's folder (levels, settings, screenshots): $player" <<<"$help" ||
    fail "--help does not name the player's folder: $help"
  grep -qF "Installed data folder (read only): $shipped" <<<"$help" ||
    fail "--help does not name the installed folder: $help"
  # The libretro cores and their information files, where Debian's frontend looks for them.
  if [ -n "$cores" ]; then
    for core in zkgame zkedit; do
      [ -f "$root/usr/$cores/${core}_libretro.so" ] || fail "no core $cores/${core}_libretro.so"
      grep -q '^supports_no_game = "true"$' "$root/usr/share/libretro/info/${core}_libretro.info" ||
        fail "no information file share/libretro/info/${core}_libretro.info that allows no content"
    done
    # The installed game's core in the real frontend, with nothing in its system directory:
    # it finds the shipped pictures beside itself and shows the title menu (a missing picture
    # would end the game on its text screen, 640x400).
    if command -v retroarch >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1; then
      ra="$work/retroarch"
      mkdir -p "$ra/system" "$ra/save" "$ra/shots" "$ra/home"
      printf '%s = "%s"\n' system_directory "$ra/system" savefile_directory "$ra/save" \
        screenshot_directory "$ra/shots" video_gpu_screenshot false audio_driver null \
        config_save_on_exit false >"$ra/retroarch.cfg"
      (cd "$ra" && HOME="$ra/home" XDG_CONFIG_HOME="$ra/home" timeout 120 xvfb-run -a \
        -s "-screen 0 800x600x24" retroarch --config retroarch.cfg \
        -L "$root/usr/$cores/zkgame_libretro.so" --max-frames 200 --max-frames-ss >log.txt 2>&1) ||
        fail "retroarch with the installed core: $(tail -5 "$ra/log.txt")"
      grep -q "pictures are neither installed" "$ra/log.txt" &&
        fail "the installed core did not find the installed pictures"
      shot="$(ls "$ra"/shots/*.png 2>/dev/null | head -1)"
      [ -n "$shot" ] || fail "retroarch took no screenshot of the installed core"
      file -b "$shot" | grep -q "320 x 200" || fail "the installed core showed $(file -b "$shot")"
      [ -d "$ra/save/zarvo-krenith" ] || fail "the installed core made no player's folder"
    fi
  fi
  echo "installed tree: menu frame, editor saves, player's and shipped level 3: ok"
  ;;

metadata)
  need desktop-file-validate appstreamcli groff
  root="$work/root"
  install_tree "$root"
  share="$root/usr/share"
  desktop-file-validate "$share"/applications/*.desktop || fail "desktop-file-validate"
  [ "$(ls "$share"/applications/*.desktop | wc -l)" = 4 ] ||
    fail "not four desktop entries (two in the menu, two that open a level file)"
  appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml || fail "appstreamcli validate"
  # The installed tree as a whole: the metainfo's launchables are the installed desktop entries.
  appstreamcli validate-tree --no-net "$root/usr" || fail "appstreamcli validate-tree"
  for page in man6/zkgame.6 man6/zkedit.6 man6/zkthumb.6 man5/zkrent.cfg.5 man5/zklevel.5 man5/zk-host.cfg.5; do
    gz="$share/man/$page.gz"
    [ -f "$gz" ] || fail "no manual page $page.gz"
    warnings="$(gzip -dc "$gz" | groff -t -man -ww -z 2>&1)"
    [ -z "$warnings" ] || fail "groff on $page: $warnings"
    # Each table keeps its columns: every row has as many fields as the table's format has
    # columns, and the page as rendered shows each header row's words on one line.
    gzip -dc "$gz" >"$work/page"
    awk -f "$here/man_tables.awk" "$work/page" >"$work/tables.txt"
    if grep -v '^HEADER ' "$work/tables.txt"; then fail "$page: a table lost columns"; fi
    groff -t -man -Tascii -P-cbou "$work/page" 2>/dev/null >"$work/page.txt"
    while read -r _ header; do
      pattern="$(sed 's/[][\\.*^$]/\\&/g; s/\t/ +/g' <<<"$header")"
      grep -Eq "$pattern" "$work/page.txt" ||
        fail "$page: the table headed \"$header\" does not render with every column"
    done < <(grep '^HEADER ' "$work/tables.txt")
    # The version in the page's footer is the release's.
    gzip -dc "$gz" | head -3 | grep -q "^\.TH .* \"Zarvo Krenith $version\" " ||
      fail "$page: not the version $version: $(gzip -dc "$gz" | grep -m1 '^\.TH')"
  done
  # One version everywhere: the programs' --version, the AppStream data's newest release and
  # the Debian changelog's newest entry.
  for program in zkgame zkedit; do
    line="$("$root/usr/bin/$program" --version)"
    case "$program" in
      zkgame) want="zkgame $version (Zarvo Krenith v2.0, 22 Feb. 1999)" ;;
      zkedit) want="zkedit $version (Level Editor v1.0, 22 Feb. 1999)" ;;
    esac
    [ "$line" = "$want" ] || fail "$program --version: \"$line\", not \"$want\""
  done
  release="$(grep -m1 -o '<release version="[^"]*"' "$share"/metainfo/*.metainfo.xml)"
  [ "$release" = "<release version=\"$version\"" ] ||
    fail "the AppStream data's newest release is $release, not $version"
  entry="$(gzip -dc "$share/doc/zarvo-krenith/changelog.gz" | head -1)"
  [[ "$entry" == "zarvo-krenith ($version) "* ]] ||
    fail "the changelog's newest entry is \"$entry\", not $version"
  for size in 16 22 24 32 48 64 128 256; do
    for icon in "$share/icons/hicolor/${size}x${size}/apps"/*.png; do
      geometry="$(file -b "$icon" 2>/dev/null || true)"
      case "$geometry" in
        *"$size x $size"*|"") ;;
        *) fail "$icon: $geometry" ;;
      esac
    done
    [ "$(ls "$share/icons/hicolor/${size}x${size}/apps"/*.png | wc -l)" = 2 ] ||
      fail "not two icons of ${size}x${size}"
  done
  # Every icon a desktop entry names is installed.
  for entry in "$share"/applications/*.desktop; do
    icon="$(sed -n 's/^Icon=//p' "$entry")"
    [ -f "$share/icons/hicolor/256x256/apps/$icon.png" ] || fail "$entry: no icon $icon"
  done
  echo "desktop entries, AppStream data, manual pages and icons: ok"
  ;;

package)
  need cpack dpkg-deb dpkg-shlibdeps lintian
  # The package of this build, made in a folder of the test's own so that the build's own
  # package (make package) is left alone.
  (cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
  deb="$(ls "$work"/deb/*.deb)"
  contents="$(dpkg-deb --contents "$deb")"
  for path in ./usr/games/zkgame ./usr/games/zkedit ./usr/games/zkthumb \
    ./usr/share/zarvo-krenith/font.pcx \
    ./usr/share/zarvo-krenith/menu.pcx ./usr/share/zarvo-krenith/zklevel.1 \
    ./usr/share/applications/org.zarvo_krenith.zkgame.desktop \
    ./usr/share/applications/org.zarvo_krenith.zkedit.desktop \
    ./usr/share/applications/org.zarvo_krenith.zkedit.level.desktop \
    ./usr/share/mime/packages/org.zarvo_krenith.level.xml \
    ./usr/share/thumbnailers/org.zarvo_krenith.level.thumbnailer \
    ./usr/share/man/man6/zkthumb.6.gz \
    ./usr/share/metainfo/org.zarvo_krenith.zkgame.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/org.zarvo_krenith.zkgame.png \
    ./usr/share/man/man6/zkgame.6.gz ./usr/share/man/man6/zkedit.6.gz \
    ./usr/share/man/man5/zkrent.cfg.5.gz ./usr/share/man/man5/zklevel.5.gz \
    ./usr/share/man/man5/zk-host.cfg.5.gz \
    ./usr/share/doc/zarvo-krenith/copyright ./usr/share/doc/zarvo-krenith/changelog.gz; do
    grep -q " $path\$" <<<"$contents" || fail "the package has no $path"
  done
  if [ -n "$cores" ]; then
    for path in "./usr/$cores/zkgame_libretro.so" "./usr/$cores/zkedit_libretro.so" \
      ./usr/share/libretro/info/zkgame_libretro.info ./usr/share/libretro/info/zkedit_libretro.info; do
      grep -q " $path\$" <<<"$contents" || fail "the package has no $path"
    done
  fi
  control="$(dpkg-deb --field "$deb")"
  grep -q '^Section: games$' <<<"$control" || fail "the package is not in games: $control"
  grep -qx "Version: $version" <<<"$control" || fail "the package's version is not $version: $control"
  grep -q '^Depends: .*libsdl2' <<<"$control" || fail "no computed dependency on SDL2: $control"
  # lintian, the informational and pedantic tags too: nothing but what the package's
  # overrides name, each with its reason.
  lintian --display-info --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
  if grep -q '^[EWIPX]: ' "$work/lintian.txt"; then
    cat "$work/lintian.txt"
    fail "lintian reports tags"
  fi
  grep -q "^./usr/share/lintian/overrides/zarvo-krenith$" <(dpkg-deb --contents "$deb" |
    awk '{print $NF}') || fail "the package has no lintian overrides"
  # Unpacked anywhere, the programs find their data beside themselves.
  mkdir -p "$work/run"
  build_folder "$work/build-folder"
  run_in_folder build-menu "$work/build-folder" zkgame "$menu_script"
  dpkg -x "$deb" "$work/unpacked"
  chmod -R a-w "$work/unpacked"
  check_menu "$work/unpacked" deb
  echo "package: contents, fields, lintian, unpacked programs: ok"
  ;;

readonly-mount)
  # A game folder on a read-only mount, in a mount namespace of the test's own (root only):
  # the game plays, the editor's saves fail as on a write-protected disk and it goes on.
  need unshare mount
  [ "$(id -u)" = 0 ] || skip "a read-only mount needs root"
  build_folder "$work/folder"
  mkdir -p "$work/mount" "$work/run/game" "$work/run/edit"
  run_in_mount() {  # PROGRAM NAME SCRIPT-TEXT
    printf '%s\n' "$3" >"$work/run/$2/script.txt"
    unshare -m sh -c 'mount --bind "$1" "$2" && mount -o remount,bind,ro "$2" &&
      cd "$3" && exec "$4" --gamedir "$2" --headless script.txt >stdout.txt 2>stderr.txt' \
      sh "$work/folder" "$work/mount" "$work/run/$2" "$1"
  }
  unshare -m sh -c 'mount --bind "$1" "$2" && mount -o remount,bind,ro "$2" && ! touch "$2/x"' \
    sh "$work/folder" "$work/mount" 2>/dev/null || skip "no read-only mount can be made here"
  run_in_mount "$build/src/game/zkgame" game "wait 300
tap Return
wait 2000
dump play.dmp
tap Escape
wait 500
tap Escape
wait 500" || fail "the game on a read-only folder: $(cat "$work/run/game/stderr.txt")"
  [ -s "$work/run/game/play.dmp" ] || fail "the game on a read-only folder did not play"
  run_in_mount "$build/src/editor/zkedit" edit 'wait 500
tap F6
wait 100
type 3
tap Return
wait 100
tap Y
wait 300
screen save.txt
tap Return
wait 300
tap Escape
wait 300' || fail "the editor on a read-only folder: $(cat "$work/run/edit/stderr.txt")"
  grep -q "Error! Can't save level" "$work/run/edit/save.txt" ||
    fail "the editor's save on a read-only folder: $(cat "$work/run/edit/save.txt")"
  same "$work/folder/zklevel.3" "$build/assets/zklevel.3" "level 3 on the read-only folder"
  echo "read-only game folder: the game plays, the editor's save fails: ok"
  ;;

levels)
  # Level files on the desktop, as the installed tree gives them: the type by name, the
  # thumbnailer's Exec line run as a file manager runs it (from a folder of its own, the
  # program found on PATH), and the editor's entry keeping a level as the next free number.
  need update-mime-database xdg-mime gio  # xdg-mime asks gio on a known desktop
  root="$work/root"
  install_tree "$root"
  chmod -R a-w "$root"
  share="$root/usr/share"
  mkdir -p "$work/data/mime/packages" "$work/files" "$work/home" "$work/fm"
  cp "$share"/mime/packages/*.xml "$work/data/mime/packages/"
  update-mime-database "$work/data/mime" >/dev/null 2>&1 || fail "update-mime-database"
  level='\377\377\0\0\0\0\0\0\0\0\0\0\0\0\210\0\0\0\0\026\207\0\0\0\0\110'
  printf "$level" >"$work/files/zklevel.3"
  printf "$level" >"$work/files/friend.zklevel"
  printf "$level" >"$work/files/notes.txt"
  for file in zklevel.3 friend.zklevel; do
    type="$(cd "$work/files" && XDG_CURRENT_DESKTOP=XFCE XDG_DATA_HOME="$work/data" \
      xdg-mime query filetype "$file")"
    [ "$type" = application/x-zarvo-krenith-level ] || fail "xdg-mime names $file $type"
  done
  type="$(cd "$work/files" && XDG_CURRENT_DESKTOP=XFCE XDG_DATA_HOME="$work/data" \
    xdg-mime query filetype notes.txt)"
  [ "$type" != application/x-zarvo-krenith-level ] || fail "xdg-mime names notes.txt a level"

  entry="$share/thumbnailers/org.zarvo_krenith.level.thumbnailer"
  grep -qx 'MimeType=application/x-zarvo-krenith-level;' "$entry" || fail "$entry: no level type"
  exec_line="$(sed -n 's/^Exec=//p' "$entry")"
  for size in 128 256; do
    cmd="${exec_line//%s/$size}"
    cmd="${cmd//%i/$work/files/friend.zklevel}"
    cmd="${cmd//%o/$work/fm/friend-$size.png}"
    (cd "$work/fm" && HOME="$work/home" XDG_DATA_HOME="$work/xdg" PATH="$root/usr/bin:$PATH" \
      sh -c "$cmd" 2>"$work/fm/err.txt") || fail "the thumbnailer: $(cat "$work/fm/err.txt")"
    # The same picture as the build's thumbnailer draws with the build's pictures.
    (cd "$build/assets" && "$build/src/thumb/zkthumb" -s "$size" "$work/files/friend.zklevel" \
      "$work/fm/build-$size.png") || fail "the build's zkthumb"
    same "$work/fm/friend-$size.png" "$work/fm/build-$size.png" "the installed thumbnail at $size"
  done
  [ -z "$(ls "$work/xdg" 2>/dev/null)" ] || fail "the thumbnailer made the player's folder"

  # The editor's entry: a level kept as the lowest number neither the shipped levels (1 to 8)
  # nor the player's (9) hold, the source left as it was, and the copy open (saved as 11).
  mkdir -p "$work/xdg/zarvo-krenith"
  printf "$level" >"$work/xdg/zarvo-krenith/zklevel.9"
  printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\210\0\0\0\0\110\207\0\0\0\0\110' >"$work/files/friend.zklevel"
  cp "$work/files/friend.zklevel" "$work/friend.before"
  exec_line="$(sed -n 's/^Exec=//p' "$share/applications/org.zarvo_krenith.zkedit.level.desktop")"
  [ "$exec_line" = "zkedit --import %f" ] || fail "the editor's level entry runs $exec_line"
  dir="$work/run/import"
  mkdir -p "$dir"
  printf 'wait 1000\ntap F6\nwait 100\ntype 11\ntap Return\nwait 300\ntap Escape\nwait 300\n' \
    >"$dir/script.txt"
  (cd "$dir" && HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
    "$root/usr/bin/zkedit" --import "$work/files/friend.zklevel" --headless script.txt \
    >stdout.txt 2>stderr.txt) || fail "zkedit --import: $(cat "$dir/stderr.txt")"
  grep -qxF "zkedit: $work/files/friend.zklevel is kept as $work/xdg/zarvo-krenith/zklevel.10, level 10" \
    "$dir/stderr.txt" || fail "zkedit --import said: $(cat "$dir/stderr.txt")"
  same "$work/xdg/zarvo-krenith/zklevel.10" "$work/friend.before" "the kept copy"
  same "$work/xdg/zarvo-krenith/zklevel.11" "$work/friend.before" "the copy as the editor saved it"
  same "$work/files/friend.zklevel" "$work/friend.before" "the source"
  # The game's entry plays the file alone; both entries offer themselves for the level type.
  exec_line="$(sed -n 's/^Exec=//p' "$share/applications/org.zarvo_krenith.zkgame.level.desktop")"
  [ "$exec_line" = "zkgame --level %f" ] || fail "the game's level entry runs $exec_line"
  for program in zkgame zkedit; do
    grep -qx 'MimeType=application/x-zarvo-krenith-level;' \
      "$share/applications/org.zarvo_krenith.$program.level.desktop" ||
      fail "$program's level entry does not open the level type"
  done
  echo "level files: type, thumbnails as the build draws them, the editor keeping one: ok"
  ;;

desktop)
  # The game started from its desktop entry's Exec line in a window under Xvfb: Print Screen
  # writes into the player's folder and names the file on standard error.
  need xvfb-run xdotool
  root="$work/root"
  install_tree "$root"
  chmod -R a-w "$root"
  exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.zarvo_krenith.zkgame.desktop")"
  [ "$exec_line" = zkgame ] || fail "the game's Exec line is $exec_line"
  mkdir -p "$work/home" "$work/run/desktop"
  cat >"$work/run/desktop/drive.sh" <<'DRIVE'
$1 >out.txt 2>err.txt &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Zarvo Krenith$' | head -1)
xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool key Print
sleep 0.5
kill -TERM $pid
wait $pid
echo $? >status
DRIVE
  # The sanitizer build's leak check would count what the libraries SDL starts (D-Bus) keep.
  (cd "$work/run/desktop" && HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    PATH="$root/usr/bin:$PATH" timeout 60 xvfb-run -a -n $((200 + $$ % 700)) \
    -s "-screen 0 1024x768x24" sh drive.sh "$exec_line") ||
    fail "xvfb-run: $(cat "$work/run/desktop/err.txt" 2>/dev/null)"
  status_is desktop 143  # SIGTERM ends the game through its exit handling
  shot="$work/xdg/zarvo-krenith/zkgame-0001.png"
  [ -f "$shot" ] || fail "no screenshot in the player's folder: $(cat "$work/run/desktop/err.txt")"
  grep -qxF "zkgame: screenshot $shot" "$work/run/desktop/err.txt" ||
    fail "the screenshot's path is not on standard error: $(cat "$work/run/desktop/err.txt")"
  [ -z "$(find "$work/run/desktop" -name '*.png')" ] || fail "a screenshot in the current folder"
  echo "desktop entry's Exec line in a window, Print Screen into the player's folder: ok"
  ;;

reproducible)
  # The programs built from two checkouts of the tree in two folders of different names (as
  # a package build runs in a folder of its own) are the same bytes: no path of the machine
  # or time of the build in them.
  need cmp strings
  grep -q '^ZK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" &&
    skip "the sanitizer build's programs are not the ones shipped (run it in the normal build)"
  source="$(cd "$here/../.." && pwd)"
  type="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
  for checkout in "$work/one" "$work/a-second-checkout-elsewhere/two"; do
    mkdir -p "$checkout"
    # The tree's files as they stand, changes not yet committed included: the ones git
    # knows, or, where git cannot read the tree, all but the builds and the game folder.
    if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
      (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 cp --parents -t "$checkout" 2>/dev/null) || true
    else
      tar -C "$source" --exclude=./build --exclude=./gamedir --exclude=./.git -cf - . |
        tar -C "$checkout" -xf -
    fi
    cmake -S "$checkout" -B "$checkout/build" -DCMAKE_BUILD_TYPE="${type:-RelWithDebInfo}" \
      -DZK_TESTS=OFF -DZK_BENCH=OFF >"$work/configure.log" 2>&1 ||
      { cat "$work/configure.log"; fail "configuring $checkout"; }
    SOURCE_DATE_EPOCH=1798070400 cmake --build "$checkout/build" -j4 \
      --target zkgame zkedit zkthumb >"$work/build.log" 2>&1 ||
      { tail -30 "$work/build.log"; fail "building $checkout"; }
  done
  for program in src/game/zkgame src/editor/zkedit src/thumb/zkthumb; do
    cmp "$work/one/build/$program" "$work/a-second-checkout-elsewhere/two/build/$program" ||
      fail "$program differs between the two checkouts"
    if strings -a "$work/one/build/$program" | grep -F "$work"; then
      fail "$program holds the path of its build"
    fi
  done
  echo "two checkouts in two folders: the same zkgame, zkedit and zkthumb, no build path in them: ok"
  ;;

*)
  fail "unknown mode $mode"
  ;;
esac
