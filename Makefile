# The two set-up commands: `make run` and `make test`. Both begin with the install step and the build.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps build windows run test suites-dev tidy-check lint tidy bench package \
        windows-installer format clean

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

# `make test` runs every preset README names, and clang-tidy. The formatting check first (it takes
# seconds), then the dev build with every core. Then the dev suites start, and beside them the
# rest, which mostly fills the cores the suites leave idle (the end-to-end and in-process suites
# mostly wait for displays, Chromium and the engine): the check presets' builds one after another
# at a lower priority, ASan/UBSan first (its suites take longest after the dev ones), then at the
# lowest Windows, release, TSan and fuzz; and from the start, at the lowest priority too,
# clang-tidy on the dev build's compile database (its largest job). Each preset's suites
# start as soon as its build is done: the C++ suites under AddressSanitizer and UBSan and the
# Windows suites under Wine at normal priority (they drive windows, like the dev suites); the
# release build of the unit tests, the concurrency suites under ThreadSanitizer and each fuzz
# target for a fixed time at the lowest (they only compute). Each suite has its own displays, Wine
# prefix and folders. The check presets share the dev build's front end read-only
# (MIRZU_FRONTEND_BUILT_BY) and build only the targets their tests need (their filters skip the
# programs they do not build, which CTest lists as NAME_NOT_BUILT). The configuration build test
# builds a copy of the project whatever the preset, so it runs in dev only. The first failure ends
# the run; each stage prints when it is done, counted from the start of make.
CHECK_PRESETS := asan windows release tsan fuzz
# Lower and lowest priority: work that must not take the time the suites that drive windows need.
LOWER := nice -n 10
IDLE := nice -n 19
ifndef MIRZU_TEST_START
MIRZU_TEST_START := $(shell date +%s)
endif
export MIRZU_TEST_START
stage_done = @s=$$(( $$(date +%s) - $(MIRZU_TEST_START) )); \
  echo "make test: $(1) done at $$((s / 60)) min $$((s % 60)) s"

# Every test runs once: one that fails only under load is a fault to find, never to retry.
test: lint build
	$(call stage_done,the dev build)
	@$(MAKE) -j --output-sync=target suites-dev $(addprefix preset-test-,$(CHECK_PRESETS)) \
	  tidy-check

suites-dev:
	@ctest --preset dev -j $(JOBS)
	$(call stage_done,the dev suites)

# The check presets' builds in this order, one at a time, each with every core.
preset-build-windows: preset-build-asan
preset-build-release: preset-build-windows
preset-build-tsan: preset-build-release
preset-build-fuzz: preset-build-tsan
preset-build-asan: build_priority := $(LOWER)
preset-build-windows preset-build-release preset-build-tsan preset-build-fuzz: \
  build_priority := $(IDLE)
preset-build-%:
	@cmake --preset $* >/dev/null
	@$(build_priority) cmake --build --preset $* -j $(JOBS)
	$(call stage_done,the $* build)

preset-test-asan preset-test-windows: suite_priority :=
preset-test-release preset-test-tsan preset-test-fuzz: suite_priority := $(IDLE)
preset-test-%: preset-build-%
	@$(suite_priority) ctest --preset $* -j $(JOBS)
	$(call stage_done,the $* suites)

tidy-check:
	@$(IDLE) scripts/clang-tidy-sources build -j $(JOBS)
	$(call stage_done,clang-tidy)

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
