# The project's front door: `make play`, `make edit` and `make test` each install what is
# missing, configure, build, and then start the game, the editor or the test suite.
# PRESET picks the CMake preset (release, debug, asan).
PRESET ?= release
BUILD  := build/$(PRESET)
GAMEDIR ?= gamedir
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup configure build gamedir play edit test bench clean

all: build

# The tests and the web pages also need the browser tools, fuzzing needs clang; playing
# needs neither.
setup:
	@scripts/setup.sh $(if $(filter test web web-test,$(MAKECMDGOALS)),--browser,$(if $(filter fuzz,$(MAKECMDGOALS)),--fuzz))

# The tests build with warnings as errors; the other targets keep whatever the build tree has,
# so switching between them rebuilds nothing.
configure: setup
	@cmake --preset $(PRESET) $(if $(filter test,$(MAKECMDGOALS)),-DZK_WERROR=ON) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

gamedir: build
	@scripts/prepare-gamedir.sh $(BUILD) $(GAMEDIR)

play: gamedir
	cd $(GAMEDIR) && "$(CURDIR)/$(BUILD)/src/game/zkgame" $(ARGS)

edit: gamedir
	cd $(GAMEDIR) && "$(CURDIR)/$(BUILD)/src/editor/zkedit" $(ARGS)

# The normal build's suite first, then the whole suite again in the asan build (AddressSanitizer
# + UBSan, leak check on), so CI's one command runs both. The browser pages are not native code:
# the asan build leaves their test to the normal one.
test: build
	@ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=1} ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(if $(filter asan,$(PRESET)),-E '^WebPages\.')
ifeq ($(PRESET),release)
	@$(MAKE) --no-print-directory PRESET=asan test
endif

# Every benchmark and whole-program figure; the report goes into docs/performance.md.
bench: build
	@bench/run.sh $(BUILD) --docs docs/performance.md

# The browser pages of both programs, built with Debian's emscripten into build/web/site;
# the pictures and levels come from the native build. `make web-test` also drives them in
# headless Chromium (make test runs the same test, or skips it without the browser tools).
WEB_BUILD := build/web
.PHONY: web web-test
web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zk_assets
	@command -v emcmake >/dev/null || { echo "make web: emscripten is missing (apt-get install emscripten)" >&2; exit 1; }
	@emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DZK_WEB_ASSETS=$(CURDIR)/$(BUILD)/assets >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target zk_web_site
	@echo "The pages are in $(WEB_BUILD)/site: python3 -m http.server -d $(WEB_BUILD)/site 8000, then open http://localhost:8000/"

web-test: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zk_assets zkgame zkedit
	@ZK_WEB_JOBS=$(JOBS) tests/web/run.sh $(BUILD) $(WEB_BUILD)

# Runs every fuzz target (clang, AddressSanitizer + UBSan) for FUZZ_SECONDS each on its seed
# corpus; findings land in build/fuzz/fuzz/findings.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: setup
	@command -v clang++ >/dev/null || { echo "make fuzz: clang is missing (apt-get install clang)" >&2; exit 1; }
	@cmake --preset fuzz -DFUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz

# Removes the builds only; the game folder holds the player's levels and settings.
clean:
	rm -rf build
