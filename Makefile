# Thin wrapper over the CMake presets. `make deps` installs what is missing.
JOBS ?= $(shell nproc)
export JAVA_HOME ?= $(firstword $(wildcard /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/default-java))

.PHONY: deps configure build test bench fuzz play sim gallery release headless clean

deps:
	bash .ci/deps.sh

build/dev/CMakeCache.txt:
	cmake --preset dev

build: deps build/dev/CMakeCache.txt
	cmake --build --preset dev -j $(JOBS)

# The test command of the README and of CI.
test: build
	cd build/dev && ctest --output-on-failure -j $(JOBS) --timeout 600

release: deps
	cmake --preset release && cmake --build --preset release -j $(JOBS)

headless: deps
	cmake --preset headless && cmake --build --preset headless -j $(JOBS)

bench: release
	bash bench/run.sh build/release

fuzz: deps
	cmake --preset fuzz && cmake --build --preset fuzz -j $(JOBS)
	bash fuzz/run.sh build/fuzz $(or $(FUZZ_SECONDS),30)

# Plays the game in a window; without a display it runs the headless whole-game simulation.
play: release
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x build/release/apps/gravok ]; then \
	  build/release/apps/gravok; \
	else \
	  echo "no display: running the headless simulation (gravok-sim) instead of the window"; \
	  build/release/apps/gravok-sim --seed 1; \
	fi

sim: release
	build/release/apps/gravok-sim --seed 1

gallery: release
	build/release/apps/gravok --gallery

clean:
	rm -rf build
