# The front door: CMake does the work underneath.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
BENCH_BUILD ?= build-bench
RELEASE_BUILD ?= build-release
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX      ?= /usr/local
JOBS        ?= $(shell nproc)

FUZZ_TARGETS := $(patsubst tests/fuzz/%.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))

.PHONY: all test test-packages test-plain test-asan test-fuzz test-arm test-arm64 test-armhf fuzz fuzz-build demo bench install clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DZANDROFT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

$(BENCH_BUILD)/CMakeCache.txt:
	cmake -S . -B $(BENCH_BUILD) -DZANDROFT_BENCH=ON -DZANDROFT_TESTS=OFF -DCMAKE_BUILD_TYPE=Release

# What make install lays down: an optimised build of the two programs alone, stripped on the way.
$(RELEASE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(RELEASE_BUILD) -DZANDROFT_TESTS=OFF -DZANDROFT_BENCH=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

# A build made without a package that tests or benchmarks need leaves them out and names the
# package in its missing-<part>: configure again, as the package may have come since, and where it
# is still missing, show that line and fail rather than pass having run nothing.
need = if [ -s $(1)/missing-$(2) ]; then cmake $(1) >/dev/null && \
	if [ -s $(1)/missing-$(2) ]; then cat $(1)/missing-$(2); exit 1; fi; fi

# The fuzz targets need clang and libFuzzer, so they have a build of their own.
$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DZANDROFT_FUZZ=ON -DZANDROFT_TESTS=OFF -DZANDROFT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

# A look that the tests' packages are there, each fuzz target over its seed corpus, then every
# test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-packages test-fuzz test-plain test-asan

test-packages: $(BUILD)/CMakeCache.txt
	@$(call need,$(BUILD),test)

test-plain: test-packages all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	@$(call need,$(ASAN_BUILD),test)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Needs clang and its libFuzzer (libclang-rt-14-dev on Debian 12, which clang only recommends).
test-fuzz:
	@if command -v clang++ >/dev/null 2>&1 && \
	    [ -f "$$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$$(uname -m).a" ]; then \
		$(MAKE) fuzz-build && cd $(FUZZ_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS); \
	else \
		echo "clang++ or its libFuzzer is not installed: the fuzz targets' corpora are not run"; \
	fi

fuzz-build: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each target for FUZZ_SECONDS (make -j runs them side by side). New inputs go to the build's own
# corpus, crashes to $(FUZZ_BUILD)/crashes; copy a crash into tests/fuzz/corpus/<target>/ once it
# is fixed, so that make test checks it for ever.
fuzz: $(addprefix fuzz-run-,$(FUZZ_TARGETS))

fuzz-run-%: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/corpus/$* $(FUZZ_BUILD)/crashes
	@echo "fuzzing $* for $(FUZZ_SECONDS) s, log in $(FUZZ_BUILD)/$*.log"
	@$(FUZZ_BUILD)/fuzz/$* -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
		-artifact_prefix=$(FUZZ_BUILD)/crashes/$*- $(FUZZ_BUILD)/corpus/$* tests/fuzz/corpus/$* \
		> $(FUZZ_BUILD)/$*.log 2>&1 || { tail -40 $(FUZZ_BUILD)/$*.log; exit 1; }
	@echo "$*: $$(sed -n 's/^stat::number_of_executed_units: *//p' $(FUZZ_BUILD)/$*.log) runs, nothing found"

# The whole suite cross-built for the Raspberry Pi's two architectures and run under qemu-user
# through binfmt_misc (Debian's crossbuild-essential-<arch>, qemu-user-static, and libncurses-dev
# and libgtest-dev for <arch>; .ci/run installs them). No benchmarks: timings under an emulator
# say nothing. No fuzz targets: libFuzzer is clang's, and they run on the build machine.
CROSS_ARCHES  := arm64 armhf
triple_arm64  := aarch64-linux-gnu
triple_armhf  := arm-linux-gnueabihf
qemu_arm64    := aarch64
qemu_armhf    := arm

# Both architectures even when one fails, so that a run reports on each; it fails if either did.
test-arm:
	$(MAKE) -k $(addprefix test-,$(CROSS_ARCHES))

$(CROSS_ARCHES:%=build-%/CMakeCache.txt): build-%/CMakeCache.txt:
	cmake -S . -B build-$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/$(triple_$*).cmake -DZANDROFT_BENCH=OFF

$(CROSS_ARCHES:%=test-%): test-%: build-%/CMakeCache.txt
	@$(call need,build-$*,test)
	sh cmake/qemu_binfmt.sh $(qemu_$*)
	cmake --build build-$* -j $(JOBS)
	cd build-$* && ctest --output-on-failure -j $(JOBS)

demo: all
	cd examples/node && ZANDROFT_DRIVE_C="$(CURDIR)/examples" ../../$(BUILD)/zandroft

bench: $(BENCH_BUILD)/CMakeCache.txt
	@$(call need,$(BENCH_BUILD),bench)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/zandroft_bench
	$(BENCH_BUILD)/zandroft_caller_bench

install: $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD) $(CROSS_ARCHES:%=build-%)
