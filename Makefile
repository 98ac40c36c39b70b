# Thin wrapper over the CMake presets. `make deps` installs what is missing.
JOBS ?= $(shell nproc)
export JAVA_HOME ?= $(firstword $(wildcard /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/default-java))

.PHONY: deps configure build test test-arm64 arm64-deps test-tsan bench fuzz programs play sim gallery release headless clean web-deps web serve-web test-web

deps:
	bash .ci/deps.sh

build/dev/CMakeCache.txt:
	cmake --preset dev

build: deps build/dev/CMakeCache.txt
	cmake --build --preset dev -j $(JOBS)

# The test command of the README and of CI: a warning fails the build here (GRAVOK_WERROR).
test: deps
	cmake --preset dev -DGRAVOK_WERROR=ON
	cmake --build --preset dev -j $(JOBS)
	cd build/dev && ctest --output-on-failure -j $(JOBS) --timeout 600

# The phones' CPU: the arm64 preset, cross-built with Debian's aarch64 compiler, and its whole
# suite (golden logs included) run under qemu's user mode. Installs what it needs first. Like
# make test, and like test-tsan, a warning fails the build.
arm64-deps:
	bash .ci/deps-arm64.sh

test-arm64: deps arm64-deps
	cmake --preset arm64 -DGRAVOK_WERROR=ON && cmake --build --preset arm64 -j $(JOBS)
	cd build/arm64 && ctest --output-on-failure -j $(JOBS) --timeout 600; status=$$?; \
	  bash ../../.ci/skipped.sh .; exit $$status

# The cross-thread tests under ThreadSanitizer (the tsan preset): workers, the main-thread queue,
# the host's results from its threads, the desktop store, crash capture, the JVM runs (which skip
# under TSan, saying why). Only the executables that hold such tests are built: a test labelled
# cross-thread in another one needs its executable added here.
TSAN_TARGETS = engine_tests game_tests crash_tests platform_desktop_tests
test-tsan: deps
	cmake --preset tsan -DGRAVOK_WERROR=ON && cmake --build --preset tsan -j $(JOBS) --target $(TSAN_TARGETS)
	cd build/tsan && ctest --output-on-failure -j $(JOBS) --timeout 600 -L cross-thread; status=$$?; \
	  bash ../../.ci/skipped.sh .; exit $$status

release: deps
	cmake --preset release && cmake --build --preset release -j $(JOBS)

headless: deps
	cmake --preset headless && cmake --build --preset headless -j $(JOBS)

bench: release
	bash bench/run.sh build/release

fuzz: deps
	cmake --preset fuzz && cmake --build --preset fuzz -j $(JOBS)
	bash fuzz/run.sh build/fuzz $(or $(FUZZ_SECONDS),30)

# The programs and the asset pack only (no tests, no benchmarks): what `make play` needs.
programs: deps
	cmake --preset release && cmake --build --preset release -j $(JOBS) --target gravok gravok-sim asset_pack

# Plays the game in a window from the title; without a display gravok says so and plays the
# headless whole game instead. Options go through ARGS: make play ARGS="--lang en --seed 3".
play: programs
	build/release/apps/gravok $(ARGS)

sim: programs
	build/release/apps/gravok-sim --seed 1 $(ARGS)

gallery: programs
	build/release/apps/gravok --gallery $(ARGS)

# The page: the game built with emscripten into build/web, carrying the asset pack a native
# assetgen builds (the release one unless WEB_ASSETS names another, as CI's dev build's). Its
# own packages and sources come from .ci/deps-web.sh (which also adds Debian's source index,
# deb-src, to apt's configuration once, to fetch zlib's and pugixml's sources).
WEB_ASSETS ?= build/release/assets
web-deps:
	bash .ci/deps-web.sh

web: deps web-deps
ifeq ($(WEB_ASSETS),build/release/assets)
	cmake --preset release && cmake --build --preset release -j $(JOBS) --target asset_pack
endif
	cmake --preset web -DGRAVOK_WEB_ASSETS=$(abspath $(WEB_ASSETS)) && cmake --build --preset web -j $(JOBS)

# Serves the page on the loopback only: http://127.0.0.1:$(PORT)/ (add ?lang=en, ?menu=shop,
# ?battle, ?gallery). A taken port is one line: pick another with PORT=.
PORT ?= 8080
serve-web: web
	node tests/web/serve.mjs build/web --port $(PORT)

# The page in a headless Chromium: title, menu, a purchase, a battle, a lost context, a hidden
# tab, a reload, offline, a slow line; screenshots, sizes and timings in build/web-test.
test-web: web
	node tests/web/PageTest.mjs --page build/web --out build/web-test

clean:
	rm -rf build
