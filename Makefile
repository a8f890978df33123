# The two set-up commands: `make run` and `make test`. Both begin with the install step and the build.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps build windows run test lint bench package windows-installer format clean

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

# After the dev and Windows suites, `make test` runs every other preset README names, one after the
# other (they share the front end's output folder): the release build of the unit tests and their
# run, the C++ suites under AddressSanitizer and UBSan, then the concurrency suites under
# ThreadSanitizer and each fuzz target for a fixed time from its seeds. Release, TSan and fuzz
# build only their own targets (release's filter skips the programs it does not build, which CTest
# lists as NAME_NOT_BUILT). The configuration build test builds a copy of the project whatever the
# preset, so it runs in dev only. The first failure ends the run.
CHECK_PRESETS := release asan tsan fuzz

# Every test runs once: one that fails only under load is a fault to find, never to retry. The
# Windows suites run under Wine after the host's. Formatting is checked first: it takes a second.
test: lint build windows
	@ctest --preset dev -j $(JOBS)
	@ctest --preset windows -j $(JOBS)
	@for preset in $(CHECK_PRESETS); do \
	  echo "make test: the $$preset preset"; \
	  cmake --preset $$preset >/dev/null && cmake --build --preset $$preset -j $(JOBS) && \
	    ctest --preset $$preset -j $(JOBS) || exit 1; \
	done

# The Debian package, build/mirzu_<version>_<arch>.deb, made by CPack from the installed layout.
package: build
	@cmake --build --preset dev --target package

# The Windows installer, build-windows/mirzu-<version>-setup.exe, made by NSIS.
windows-installer: windows
	@cmake --build --preset windows --target windows-installer

# Measurements, not tests: start-up against the baseline program (some minutes), then asset
# serving. BENCH_CORES=0-3 pins the start-up bench and every program it starts to those cores.
BENCH_CORES ?=
bench: build
	@$(if $(BENCH_CORES),taskset -c $(BENCH_CORES)) build/bench/mirzu_bench_startup
	@build/bench/mirzu_bench_assets --benchmark_min_time=0.2
	@build/bench/mirzu_bench_channel_flood

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

# Every C++ file as the repository's .clang-format writes it.
lint:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build build-windows build-release build-asan build-tsan build-fuzz src/dist
