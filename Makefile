# Two entry points: `make run` and `make test`. Both install what is missing,
# configure once and build incrementally. `make test` also builds and tests the
# logic libraries alone in $(LOGIC_BUILD), without QtWidgets, which proves they
# do not need it.
BUILD    ?= build
LOGIC_BUILD ?= $(BUILD)-logic
JOBS     ?= $(shell nproc)
CONFIG   ?= RelWithDebInfo
CMAKE_ARGS ?=

.PHONY: all deps configure build build-logic run test bench clean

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

run: build
	cd $(BUILD)/bin && ./KestovarBuilder

test: build build-logic
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600
	cd $(LOGIC_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bench/kv-bench-*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(LOGIC_BUILD)
