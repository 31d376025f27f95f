# Every target installs the missing Debian packages first (scripts/install-deps.sh).
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: deps configure build demo test test-fast asan fuzz fuzz-run bench golden clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Plays the demo game: in a window when there is a display, otherwise headless with pictures.
demo: build
	@bash scripts/play-demo.sh $(BUILD)

# Every test, then the unit tests once more under AddressSanitizer + UndefinedBehaviorSanitizer.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory asan

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNEM_SANITIZE=ON -DNEM_BUILD_BENCH=OFF -DNEM_BUILD_DEMO=OFF > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L unit

# After a reviewed change of what the demo shows: rewrites the demo's pinned pictures and their
# pixel hashes (tests/e2e/*.png, tests/e2e/golden.txt), to be looked at before committing.
golden: build
	@NEM_UPDATE_GOLDEN=1 $(BUILD)/tests/nem_scenario_tests --gtest_filter='DemoGame.*:DemoGallery.*'

bench: build
	@for b in $(BUILD)/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done

# The libFuzzer programs (clang-14) in build-fuzz/fuzz.
fuzz: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEM_BUILD_FUZZ=ON -DNEM_BUILD_BENCH=OFF -DNEM_BUILD_DEMO=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target nem_fuzzers

# Every fuzz target for SECONDS seconds in turn on its corpus, then one table of the results
# (TARGETS="a_fuzz b_fuzz" runs only those).
SECONDS ?= 60
fuzz-run: fuzz
	@bash fuzz/run.sh build-fuzz $(SECONDS) $(TARGETS)

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
