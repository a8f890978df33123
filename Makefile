# The two set-up commands: `make run` and `make test`. Both begin with the install step and the build.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps build run test bench format clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

run: build
	@scripts/run-app

# Every test runs once: one that fails only under load is a fault to find, never to retry.
test: build
	@ctest --preset dev -j $(JOBS)

# Measurements, not tests: start-up against the floor program (some minutes), then asset serving.
bench: build
	@build/bench/mirzu_bench_startup
	@build/bench/mirzu_bench_assets --benchmark_min_time=0.2s

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build src/dist
