# Two entry points: `make run` and `make test`. Both install what is missing,
# configure once and build incrementally.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CONFIG   ?= RelWithDebInfo
CMAKE_ARGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@./scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(CONFIG) $(CMAKE_ARGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./KestovarBuilder

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bench/kv-bench-*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD)
