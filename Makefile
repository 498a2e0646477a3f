# Front door for the usual jobs. Every target sets the machine up first when needed.
PRESET ?= debug
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all setup build test test-asan fuzz bench demo format clean

all: build

setup:
	@scripts/setup --check || scripts/setup

build: setup
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET)

test-asan:
	$(MAKE) test PRESET=asan

# Every fuzz target for FUZZ_SECONDS each (preset fuzz, clang); failing inputs are saved
# in fuzz/regressions/ for the suite to replay.
fuzz: setup
	JOBS=$(JOBS) scripts/fuzz --seconds $(FUZZ_SECONDS)

bench:
	@scripts/setup --check --bench || scripts/setup --bench
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	cmake --build --preset release --target run-bench

demo:
	$(MAKE) build PRESET=release
	build/release/app/nimbaro boot

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
