# The entry points. `make run` and `make test` do all set-up on a fresh Debian 12 machine.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_TSAN ?= build-tsan
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 600
CMAKE_FLAGS ?=

# Lets a fresh clone in another folder reuse the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build program run test walk bench sanitize sanitize-threads fuzz bless format clean install package

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what is installed: the program with its zsh folder, and its data (icons, man page); no tests or
# benchmarks, about half the steps of a full build.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quorterm quorterm_install_data

# The program alone: a first window should not wait for every test and benchmark to build.
run: program
	@scripts/run.sh $(BUILD)/quorterm

test: build
	@scripts/test-env.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The program, its data, desktop entry, icons, AppStream data and man page under PREFIX (DESTDIR works too).
install: program
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in $(BUILD)/package.
package: program
	@cd $(BUILD) && cpack -G DEB

# A long seeded walk through where typed keys land (tests/ui/app/PlaceWalkTest.cpp), a new seed each time: the
# seed is printed first, and QUORTERM_PLACE_WALK_SEED=<seed> make walk repeats a walk.
WALK_STEPS ?= 300
WALK_GUARD_SECONDS ?= 1800
walk: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ui_app_tests
	@QUORTERM_PLACE_WALK_STEPS=$(WALK_STEPS) QUORTERM_WM_GUARD_SECONDS=$(WALK_GUARD_SECONDS) \
		scripts/test-env.sh $(BUILD)/tests/ui_app_tests --gtest_filter='PlaceWalk.*'

bench: build
	@scripts/bench.sh $(BUILD)

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh), then the
# threaded suites with ThreadSanitizer.
sanitize: deps
	@BUILD_ASAN=$(BUILD_ASAN) JOBS=$(JOBS) scripts/sanitize.sh
	@$(MAKE) --no-print-directory sanitize-threads

# The suites whose code runs on several threads (the pty and its replies, the pump, the clipboard
# reader and its bookkeeping, the clipboard owner) with ThreadSanitizer.
sanitize-threads: deps
	@SANITIZE=thread BUILD_ASAN=$(BUILD_TSAN) JOBS=$(JOBS) \
		TESTS='^(PtyChild|ReplyGate|TerminalPump|X11ClipboardReader|X11ClipboardOwner|ClipboardOffer|ClipboardWatcher|ClipboardTransfer|Clipboard)([.[]|$$)' \
		scripts/sanitize.sh vt_tests ui_term_tests ui_clipboard_tests platform_tests

# The fuzzers (clang's libFuzzer), each for FUZZ_SECONDS, JOBS of them at once.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUORTERM_FUZZ=ON -DQUORTERM_BUILD_TESTS=OFF -DQUORTERM_BUILD_BENCH=OFF \
		-DQUORTERM_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzzers
	@scripts/fuzz.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(JOBS)

# Rewrites the reviewed screen dumps and reference images from the current engine. Review the diff.
bless: build
	@QUORTERM_BLESS=1 scripts/test-env.sh ctest --test-dir $(BUILD) -R 'Replay|Vttest|Render|ZshPrompt' --output-on-failure

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_FUZZ)
