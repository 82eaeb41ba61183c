# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Plain `make` only lists the targets: installing packages is for the targets that say so.
JOBS ?= $(shell nproc)

.PHONY: help run play-build play-deps test build deps bench idle-cpu clean web web-serve dist

help:
	@echo "make run       install what playing needs (as root), build the game and mirako-convert"
	@echo "               in build-play/, and play in play/ on the bundled pictures"
	@echo "make test      install everything (as root), build everything and run every test"
	@echo "make build     install everything (as root) and build it in build/, without the tests"
	@echo "make bench     every benchmark side by side"
	@echo "make idle-cpu  the window program's CPU while it waits, under Xvfb"
	@echo "make web       the web page, into build-web/web/; make web-serve also serves it"
	@echo "make dist      the release packages into dist/, each tried, with dist/SHA256SUMS"
	@echo "make clean     remove every build folder, play/ and dist/"
	@echo "Without root, the targets that install print the apt-get line to run instead."

deps:
	@scripts/deps.sh

play-deps:
	@scripts/deps.sh play

# Only the window program and the converter, without tests, benchmarks or fuzzers, in a folder of
# their own. The game is told that this build plays in play/, for its hint in a folder without
# pictures.
play-build: play-deps
	@[ -f build-play/build.ninja ] || echo "== configuring and building the game in build-play/ (the first build takes a minute or less)"
	@cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DMIRAKO_TESTS=OFF -DMIRAKO_BENCH=OFF -DMIRAKO_FUZZ=OFF -DMIRAKO_PLAY_DIR="$(CURDIR)/play" >/dev/null
	@cmake --build build-play -j $(JOBS) --target mirako mirako-convert

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: play-build
	@scripts/play-folder.sh play
	cd play && ../build-play/mirako

test: deps
	scripts/test.sh

bench: deps
	scripts/bench.sh

# Release packages into dist/, each tried after it is made (scripts/check-dist.sh).
dist: deps
	scripts/dist.sh

idle-cpu: build
	scripts/idle-cpu.sh

# The web page (emscripten), a static folder: build-web/web/.
web: deps
	scripts/build-web.sh

web-serve: web
	scripts/serve-web.sh build-web/web

clean:
	rm -rf build build-play build-asan build-fuzz build-web build-bench build-windows build-dist-deb play dist
