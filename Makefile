# Two commands for a fresh Debian machine:
#   make run    install what is missing, build, and play on the bundled pictures
#   make test   install what is missing, build, and run every test (also under ASan + UBSan)
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench idle-cpu clean web web-serve dist

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	@scripts/play-folder.sh play
	cd play && ../build/mirako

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
	rm -rf build build-asan build-fuzz build-web build-bench build-windows build-dist-deb play dist
