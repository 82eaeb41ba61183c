# Two commands for a fresh Debian machine:
#   make run    install what is missing, build, and play on the bundled pictures
#   make test   install what is missing, build, and run every test (also under ASan + UBSan)
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench idle-cpu clean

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

idle-cpu: build
	scripts/idle-cpu.sh

clean:
	rm -rf build build-asan build-fuzz build-bench play
