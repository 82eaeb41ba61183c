# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Two commands for a fresh Debian machine:
#   make run    install what playing needs, build the game alone (build-play/), and play on the
#               bundled pictures
#   make test   install everything, build everything (build/), and run every test (also under
#               ASan + UBSan)
JOBS ?= $(shell nproc)

.PHONY: run play-build play-deps test build deps bench idle-cpu clean web web-serve dist

deps:
	@scripts/deps.sh

play-deps:
	@scripts/deps.sh play

# Only the window program, without tests, benchmarks or fuzzers, in a folder of its own.
play-build: play-deps
	@[ -f build-play/build.ninja ] || echo "== configuring and building the game in build-play/ (the first build takes a minute or less)"
	@cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DMIRAKO_TESTS=OFF -DMIRAKO_BENCH=OFF -DMIRAKO_FUZZ=OFF >/dev/null
	@cmake --build build-play -j $(JOBS) --target mirako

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

# Release packages into dist/: the Windows zip, the Debian package, the source tarball.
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
