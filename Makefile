# The two set-up commands: `make run` and `make test`. Both begin with the install step and the build.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps build windows run test format clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

# The Windows executable, cross-built; it compiles what the host build's packer and configuration
# generator wrote, so the host build comes first.
windows: build
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

run: build
	@scripts/run-app

# The end-to-end and browser suites drive a real X server, window manager and browser with
# synthetic input in real time; on a loaded machine one of them can miss its moment. A test gets
# one more attempt; a broken one still fails both.
test: build windows
	@ctest --preset dev -j $(JOBS) --repeat until-pass:2
	@ctest --preset windows -j $(JOBS)

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-windows src/dist
