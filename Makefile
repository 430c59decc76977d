# The project's front door: `make play`, `make edit` and `make test` each install what is
# missing, configure, build, and then start the game, the editor or the test suite.
# PRESET picks the CMake preset (release, debug, asan).
PRESET ?= release
BUILD  := build/$(PRESET)
GAMEDIR ?= gamedir
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup configure build gamedir play edit test bench clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) -DZK_WERROR=$(if $(filter test,$(MAKECMDGOALS)),ON,OFF) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

gamedir: build
	@scripts/prepare-gamedir.sh $(BUILD) $(GAMEDIR)

play: gamedir
	cd $(GAMEDIR) && "$(CURDIR)/$(BUILD)/src/game/zkgame" $(ARGS)

edit: gamedir
	cd $(GAMEDIR) && "$(CURDIR)/$(BUILD)/src/editor/zkedit" $(ARGS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/zk_bench

# Removes the builds only; the game folder holds the player's levels and settings.
clean:
	rm -rf build
