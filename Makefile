# Front door for the usual jobs. Every target sets the machine up first when needed.
PRESET ?= debug
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all setup build test test-asan fuzz bench bench-web demo web docs install package format clean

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

# The pictures of docs/scripting.md, made from docs/examples/*.lua.
docs: build
	cmake --build --preset $(PRESET) --target docs

# Installs nimbaro, the demo store, the manual page, the completion and the docs under
# PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install build/$(PRESET) --prefix $(PREFIX)

# A Debian package of the release build.
package:
	$(MAKE) build PRESET=release
	cd build/release && cpack -G DEB

demo:
	$(MAKE) build PRESET=release
	build/release/app/nimbaro boot

# The web player (build/web/player), made with Emscripten; the tools that run during its
# build and the demo store come from a native build (release unless NATIVE_PRESET names
# another, as CI does to reuse the build its tests already made).
NATIVE_PRESET ?= release
web:
	@scripts/setup --check-web || scripts/setup --web
	cmake --preset $(NATIVE_PRESET) >/dev/null
	cmake --build --preset $(NATIVE_PRESET) -j $(JOBS) --target nimbaro demo_store font_from_psf picture_tool
	NODE_PATH=/usr/share/nodejs cmake --preset web \
	  -DNIMBARO_NATIVE_TOOLS=$(CURDIR)/build/$(NATIVE_PRESET) >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

# The page's frames per second in headless Chromium for the cave flight.
bench-web: web
	NODE_PATH="$$(scripts/setup --web-node-modules)" node bench/web/page_fps.js

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
