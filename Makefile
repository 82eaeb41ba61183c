# Two commands for a fresh Debian machine:
#   make run    install what is missing, build, and play on the bundled pictures
#   make test   install what is missing, build, and run every test (also under ASan + UBSan)
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench idle-cpu clean dist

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

# Release packages into dist/: the Windows zip, the Debian package, the source tarball.
dist: deps
	scripts/dist.sh

bench: build
	build/bench/mirako-bench

idle-cpu: build
	scripts/idle-cpu.sh

clean:
	rm -rf build build-asan build-fuzz build-windows build-dist-deb play dist
