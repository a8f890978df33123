# The two set-up commands: `make run` and `make test`. Both begin with the install step and the build.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps build windows run test lint tidy bench package windows-installer format clean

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

# `make test` runs every preset README names. After the formatting check and the dev build, the
# Windows, release, ASan/UBSan, TSan and fuzz builds run side by side, sharing this make's job slots
# (cmake --build without -j joins them), so together they use the cores there are and no more;
# they share the dev build's front end read-only (MIRZU_FRONTEND_BUILT_BY). Then the dev suites;
# then the Windows suites under Wine, the release build of the unit tests, the concurrency suites
# under ThreadSanitizer and each fuzz target for a fixed time side by side (each has its own
# displays, Wine prefix and folders); last the C++ suites under AddressSanitizer and UBSan.
# Release, ASan, TSan and fuzz build only the targets their tests need (their filters skip the
# programs they do not build, which CTest lists as NAME_NOT_BUILT). The configuration build test
# builds a copy of the project whatever the preset, so it runs in dev only. The first failure ends
# the run.
CHECK_PRESETS := release asan tsan fuzz
SIDE_BY_SIDE := windows release tsan fuzz

# Every test runs once: one that fails only under load is a fault to find, never to retry.
# Formatting is checked first: it takes a second.
test: lint build
	@$(MAKE) -j $(JOBS) --output-sync=target $(addprefix preset-build-,windows $(CHECK_PRESETS))
	@ctest --preset dev -j $(JOBS)
	@$(MAKE) -j $(words $(SIDE_BY_SIDE)) --output-sync=target $(addprefix preset-test-,$(SIDE_BY_SIDE))
	@echo "make test: the asan preset"
	@ctest --preset asan -j $(JOBS)

preset-build-%:
	@cmake --preset $* >/dev/null
	+@cmake --build --preset $*

preset-test-%:
	@echo "make test: the $* preset"
	@ctest --preset $* -j $(JOBS)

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
	@build/bench/mirzu_channel_baseline

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i
	@cd web && npm run --silent format >/dev/null

# Every C++ file as the repository's .clang-format writes it, and the front end through ESLint and
# Prettier (web/eslint.config.js, web/prettier.config.js); the front end's tools come with deps.
lint: deps
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run -Werror
	@cd web && npm run --silent lint

# clang-tidy with the checks of .clang-tidy on the dev build's compile database, in parallel; a
# file is checked again only when it, a project header it includes, its compile command or the
# check set changes.
tidy: build
	@scripts/clang-tidy-sources build -j $(JOBS)

clean:
	rm -rf build build-windows build-release build-asan build-tsan build-fuzz src/dist
