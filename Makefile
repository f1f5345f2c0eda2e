# The front door: CMake does the work underneath.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
BENCH_BUILD ?= build-bench
PREFIX      ?= /usr/local
JOBS        ?= $(shell nproc)

.PHONY: all test test-plain test-asan demo bench install clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DZANDROFT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

$(BENCH_BUILD)/CMakeCache.txt:
	cmake -S . -B $(BENCH_BUILD) -DZANDROFT_BENCH=ON -DZANDROFT_TESTS=OFF -DCMAKE_BUILD_TYPE=Release

# Every test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-plain test-asan

test-plain: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

demo: all
	cd examples/node && ZANDROFT_DRIVE_C="$(CURDIR)/examples" ../../$(BUILD)/zandroft

bench: $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/zandroft_bench

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
