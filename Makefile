# The project's front door: `make play`, `make edit` and `make test` each install what is
# missing, configure, build, and then start the game, the editor or the test suite.
# PRESET picks the CMake preset (release, debug, asan).
PRESET ?= release
BUILD  := build/$(PRESET)
GAMEDIR ?= gamedir
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
# The builds CMake's makefiles run below this one would each say which folder they enter and
# leave: noise around the build's own progress.
MAKEFLAGS += --no-print-directory

.PHONY: all setup configure build programs gamedir play edit test bench clean

all: build

# Playing needs only the compiler and the libraries; the tests and benchmarks also their
# tools, the web pages the browser tools, fuzzing clang.
setup:
	@scripts/setup.sh $(if $(filter test bench all build web-test package,$(or $(MAKECMDGOALS),all)),--tests) $(if $(filter test web web-test,$(MAKECMDGOALS)),--browser) $(if $(filter fuzz,$(MAKECMDGOALS)),--fuzz)

# The tests build with warnings as errors; the other targets keep whatever the build tree has,
# so switching between them rebuilds nothing.
configure: setup
	@cmake --preset $(PRESET) $(if $(filter test,$(MAKECMDGOALS)),-DZK_WERROR=ON) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Playing builds only the two programs and the pictures, not the tests and benchmarks.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zkgame zkedit zk_assets

gamedir: programs
	@scripts/prepare-gamedir.sh $(BUILD) $(GAMEDIR)

play: gamedir
	@cd $(GAMEDIR) && "$(CURDIR)/$(BUILD)/src/game/zkgame" $(ARGS)

edit: gamedir
	@cd $(GAMEDIR) && "$(CURDIR)/$(BUILD)/src/editor/zkedit" $(ARGS)

# The normal build's suite first, then the whole suite again in the asan build (AddressSanitizer
# + UBSan, leak check on), so CI's one command runs both. The browser pages are not native code:
# the asan build leaves their test to the normal one.
test: build
	@ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=1} ctest --test-dir $(BUILD) --no-tests=error --output-on-failure -j $(JOBS) $(if $(filter asan,$(PRESET)),-E '^(WebPages|Install)\.')
ifeq ($(PRESET),release)
	@$(MAKE) --no-print-directory PRESET=asan test
endif

# The README's table of options and docs/platform.md's usage line, made again from the host's
# settings table after a change to it.
.PHONY: docs
docs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zk_docs_tables

# Every benchmark and whole-program figure; the report goes into docs/performance.md.
bench: build
	@bench/run.sh $(BUILD) --docs docs/performance.md

# The browser pages of both programs, built with Debian's emscripten into build/web/site;
# the pictures and levels come from the native build. `make web-test` also drives them in
# headless Chromium (make test runs the same test, or skips it without the browser tools).
WEB_BUILD := build/web
.PHONY: web web-test
web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zk_assets zk_icons
	@command -v emcmake >/dev/null || { echo "make web: emscripten is missing (apt-get install emscripten)" >&2; exit 1; }
	@emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DZK_WEB_ASSETS=$(CURDIR)/$(BUILD)/assets >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target zk_web_site
	@scripts/page-sizes.sh $(WEB_BUILD)/site README.md docs/web.md
	@echo "The pages are in $(WEB_BUILD)/site: scripts/serve-web.py $(WEB_BUILD)/site, then open http://localhost:8000/"

web-test: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zk_assets zk_icons zkgame zkedit
	@ZK_WEB_JOBS=$(JOBS) tests/web/run.sh $(BUILD) $(WEB_BUILD)

# Runs every fuzz target (clang, AddressSanitizer + UBSan) for FUZZ_SECONDS each on its seed
# corpus; findings land in build/fuzz/fuzz/findings.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: setup
	@command -v clang++ >/dev/null || { echo "make fuzz: clang is missing (apt-get install clang)" >&2; exit 1; }
	@cmake --preset fuzz -DFUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz

# The programs, their data, desktop entries, icons, AppStream data, manual pages and docs
# into PREFIX (DESTDIR= for a staging root). The files installed, DESTDIR included, are kept
# from CMake's install manifest in $(BUILD)/installed-files.txt (CMake's own manifest is
# rewritten by every later install, the package's and the tests' too); uninstall removes
# exactly those. package builds the .deb into the build folder
# (apt install ./$(BUILD)/zarvo-krenith_<version>_<arch>.deb).
PREFIX ?= /usr/local
.PHONY: install uninstall package
install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

uninstall:
	@test -f $(BUILD)/installed-files.txt || { echo "make uninstall: nothing was installed from $(BUILD)" >&2; exit 1; }
	@scripts/uninstall.sh $(BUILD)/installed-files.txt && rm -f $(BUILD)/installed-files.txt

package: build
	@command -v dpkg-shlibdeps >/dev/null || { echo "make package: dpkg-shlibdeps is missing (apt-get install dpkg-dev)" >&2; exit 1; }
	@cd $(BUILD) && cpack -G DEB

# Removes the builds only; the game folder holds the player's levels and settings.
clean:
	rm -rf build
