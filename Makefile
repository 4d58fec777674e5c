# Two entry points: `make run` and `make test`. Both install what is missing,
# configure once and build incrementally. The one build proves that the logic
# libraries and their tests do without QtWidgets (see KvLayering.cmake);
# `make build-logic` builds them alone in $(LOGIC_BUILD), where QtWidgets is
# not even looked for, and `make test-logic` runs their tests there.
BUILD    ?= build
LOGIC_BUILD ?= $(BUILD)-logic
JOBS     ?= $(shell nproc)
CONFIG   ?= RelWithDebInfo
CMAKE_ARGS ?=

.PHONY: all deps configure build build-logic run test test-logic bench package clean

all: build

deps:
	@./scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(CONFIG) $(CMAKE_ARGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

$(LOGIC_BUILD)/build.ninja: | deps
	cmake -S . -B $(LOGIC_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(CONFIG) -DKV_LOGIC_ONLY=ON $(CMAKE_ARGS)

build-logic: deps $(LOGIC_BUILD)/build.ninja
	cmake --build $(LOGIC_BUILD) -j $(JOBS)

# Only what the builder needs to run: the programs, their control libraries
# and what they read beside themselves (the target `programs`); the tests and
# their tools are built by `make test`.
run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target programs
	cd $(BUILD)/bin && ./KestovarBuilder

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

test-logic: build-logic
	cd $(LOGIC_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The Debian package of the suite, in $(BUILD)/package/ (cmake/KvPackage.cmake).
package: build
	cd $(BUILD) && cpack --config CPackConfig.cmake

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benches
	@for b in $(BUILD)/bench/kv-bench-*; do echo "== $$b"; $$b || exit 1; done

# Keeps what a user made in bin/ (the catalogue `make run` works on, its
# backups, sites and built catalogues) and lists it; see cmake/clean-build.cmake.
clean:
	cmake -DBUILD=$(BUILD) -P cmake/clean-build.cmake
	cmake -DBUILD=$(LOGIC_BUILD) -P cmake/clean-build.cmake
