# The two set-up commands of the suite:
#   make demo   installs what is missing, builds, runs the main job on a bundled example
#   make test   installs what is missing, builds, runs every test

JOBS ?= $(shell nproc)

.PHONY: demo test deps build build-asan

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

demo: build
	@scripts/demo build/default

test: build build-asan
	@scripts/check-layers
	@echo "== tests (optimised build) =="
	@ctest --preset default -j $(JOBS)
	@echo "== tests (address and undefined-behaviour sanitizers) =="
	@ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j $(JOBS)
