# The two commands of the README: `make play` and `make test`. Both set up the machine first.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CROSS_BUILD ?= build-aarch64
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: setup configure game-files build play test asan-test bench fuzz cross-check install uninstall deb clean

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

# Only what installing needs: the game, its asset pack, icons and manual page.
game-files: configure
	@cmake --build $(BUILD) -j $(JOBS) --target glimmerbrook desktop_files

# Everything: also the tests, benchmarks and fuzz replays.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what playing needs: the game and its asset pack.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target glimmerbrook
	@tools/play.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan-test: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DGB_SANITIZE=ON -DGB_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The stripped game, its asset pack, menu entry, metainfo, icons and manual page under
# PREFIX (default /usr/local; DESTDIR is honoured). The list of what was put there is kept
# beside the pack, for `make uninstall PREFIX=...`.
install: game-files
	@tools/desktop/install.sh $(BUILD) $(PREFIX)

uninstall:
	@cmake -DMANIFEST="$(DESTDIR)$(PREFIX)/share/glimmerbrook/install_manifest.txt" -P tools/desktop/uninstall.cmake

# A Debian package of the game (build/package/glimmerbrook_VERSION_ARCH.deb).
deb: game-files
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@ls $(BUILD)/package/*.deb

bench: build
	@for b in $(BUILD)/bench/bench_*; do $$b; done

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer); every other build replays the corpora.
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DGB_FUZZ=ON -DGB_TESTS=OFF -DGB_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The phone's configuration cross-built for aarch64 and played under qemu-user against this
# build (docs/android.md); it installs its cross compiler and arm64 libraries first.
cross-check: build
	@tools/cross/check.sh $(BUILD) $(CROSS_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(CROSS_BUILD)
