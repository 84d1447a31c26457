# The two set-up commands of the suite:
#   make demo   installs what is missing, builds, runs the main job on a bundled example
#   make test   installs what is missing, builds, runs every test
# and for the library's readers:
#   make fuzz   runs every fuzz target for FUZZ_SECONDS (default 600), FUZZ_JOBS at a
#               time (default 4); what they find goes under build/fuzz
# and for the second compiler:
#   make build-clang   builds the whole tree (programs, windows, tests, benchmarks)
#               with clang under build/clang; "make test" does not build it (a cold
#               build takes as long as the g++ build)

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4

.PHONY: demo test deps build build-asan build-clang fuzz

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

build-clang:
	@scripts/install-deps clang
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang -j $(JOBS)

demo: build
	@scripts/demo build/default

# Both presets are built and tested even when one of them fails; the exit
# status says whether everything passed.
test: deps
	@scripts/run-tests $(JOBS)

fuzz:
	@scripts/install-deps fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz
