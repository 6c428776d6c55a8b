BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SHELL := bash
.SHELLFLAGS := -o pipefail -c

.PHONY: all deps configure program build run test test-sanitize fuzz soak leak-check package bench format format-check clean

all: build

# make run installs only what building and starting the program needs; make test adds the
# test tools (GoogleTest, Xvfb, GDAL, the accessibility bus) before configuring again, which
# then finds GoogleTest and builds the tests.
deps:
	@scripts/install-deps.sh $(if $(MAKECMDGOALS),$(if $(filter-out run program,$(MAKECMDGOALS)),test,run),test)

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

# Only the program, and only the lines that say something: what was compiled, warnings, errors.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target norvane-zone -- --no-print-directory \
		| { grep -Ev '^\[ *[0-9]+%\] (Built target|Automatic MOC)' || true; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: program
	@scripts/run.sh $(BUILD)/src/norvane-zone

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer. Leaks at exit
# from Qt and fontconfig would fail every test, so leak detection is off here: leak-check
# looks at leaks instead.
test-sanitize:
	@scripts/install-deps.sh sanitize
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The loader under libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, for
# FUZZ_SECONDS, from the committed seeds. The corpus it grows stays in build-fuzz/corpus; an
# input that finds a fault is written to build-fuzz/ and belongs in tests/loader_faults/.
FUZZ_SECONDS ?= 600
# Wall-clock seconds an input may take: the loader bounds processor time (2 s), so on a busy
# machine (other builds on its cores) the wall clock needs more room.
FUZZ_TIMEOUT ?= 2
# Memory: one allocation over 512 MB is a fault (the loader's budget is far below it). The whole
# process is allowed libFuzzer's usual 2 GB: AddressSanitizer's allocator keeps freed pages for
# reuse, so over half an hour of inputs that each decode a few tens of megabytes its resident
# size grows past 512 MB with under 70 MB alive (the same inputs in one ordinary process stay
# at 21 MB).
fuzz:
	@scripts/install-deps.sh fuzz
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_FUZZ=ON \
		>/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target picture_loader_fuzz
	@mkdir -p build-fuzz/corpus
	@cd build-fuzz && ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=0 \
		UBSAN_OPTIONS=print_stacktrace=1 QT_LOGGING_RULES='qt.gui.imageio*=false' \
		fuzz/picture_loader_fuzz -timeout=$(FUZZ_TIMEOUT) -malloc_limit_mb=512 \
		-rss_limit_mb=2048 -max_len=65536 -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
		corpus ../fuzz/seeds

# The random input test with many more and longer sequences of events.
SOAK_SEEDS  ?= 1000
SOAK_EVENTS ?= 600
soak: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen NORVANE_SOAK_SEEDS=$(SOAK_SEEDS) \
		NORVANE_SOAK_EVENTS=$(SOAK_EVENTS) tests/window_tests --gtest_filter='RandomInput.*'

# One whole attempt under valgrind. Every block left at exit counts, still reachable ones too,
# apart from the system libraries' own listed in tests/leak_check.supp. Qt compiles regular
# expressions (the file dialog's filter) to machine code that valgrind cannot follow; its
# interpreter gives the same matches.
leak-check: build
	@scripts/install-deps.sh leak
	@QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 valgrind --quiet --leak-check=full \
		--show-leak-kinds=all --errors-for-leak-kinds=all --error-exitcode=1 \
		--suppressions=tests/leak_check.supp --num-callers=40 $(BUILD)/tests/whole_attempt

package: build
	@cd $(BUILD) && cpack -G DEB

bench:
	@scripts/install-deps.sh bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DNORVANE_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS) --target norvane-bench norvane-zone xprobe empty-window
	@QT_QPA_PLATFORM=offscreen build-bench/bench/norvane-bench
	@bench/feel.sh build-bench

format:
	@scripts/install-deps.sh format
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails, naming the lines, when a source is not as make format leaves it.
format-check:
	@scripts/install-deps.sh format
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-bench build-sanitize build-fuzz
