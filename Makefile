# Two entry points for a fresh machine:
#   make demo  - build, run Tabulon and Kordex on the sample file base in examples/
#   make test  - install what the tests need (as root, when missing), build with
#                warnings as errors and sanitizers, run every test
#   make fuzz  - build the libFuzzer targets with clang (installed as root when missing) and
#                run each for FUZZ_TIME seconds, FUZZ_PARALLEL at once (FUZZ_TARGETS: a subset)
#   make bench - release build, then speed and memory of Kordex and Tabulon on generated file
#                bases (the main case at 200,000 files, then the index, control-file and
#                one-area cases), each run beside its baseline and its limit twin (the run's
#                file I/O alone), ending with one report of every figure against its goal
#                (build-bench/bench-report.txt). 32 minutes with --repeat 3 on this machine
#                when busy (load 25 on 8 cores), the twins and one nightly run under strace
#                included. BENCH_ARGS go to
#                bench/run-bench.sh (--small, --large, --repeat N, ...).
#   make bench-scaling - the same with the main case at 20,000, 200,000 and 500,000 files and
#                the growth of each program's time from size to size: 8 minutes here on a
#                quiet machine, 12 on a busy one, more whenever the nightly run grows faster
#                than the base, so plain `make bench` leaves it out.
#   make killtest - the kill test of make test with KILLS kills (default 500) instead of a few:
#                Tabulon killed at random points of a run, each kill checked (KILL_SEED replays)
#   make install - release build, then the programs (and their -dos flavours) into
#                $(PREFIX)/bin, the manual pages into $(PREFIX)/share/man and the sample
#                configuration into $(PREFIX)/share/tabulon/examples (PREFIX defaults to
#                /usr/local; DESTDIR is put in front of every path)
#   make uninstall - removes what make install put there (same PREFIX and DESTDIR)
JOBS ?= $(shell nproc)
TEST_DIR := build-test
DEMO_DIR := build-demo
DEMO_OUT := demo-out
FUZZ_DIR := build-fuzz
FUZZ_TIME ?= 60
FUZZ_PARALLEL ?= 1
FUZZ_JOBS ?= 2
FUZZ_PACKAGES := clang libclang-rt-14-dev
KILLS ?= 500
KILL_SEED ?=
FUZZ_TARGETS ?= $(patsubst tests/fuzz/fuzz_%.cpp,%,$(wildcard tests/fuzz/fuzz_*.cpp))
PACKAGES := cmake g++ make libgtest-dev tmux zip unzip arj p7zip-full lhasa crashmail attr tidy chromium \
  groff mandoc man-db strace
RELEASE_DIR := build-release
PREFIX ?= /usr/local
DESTDIR ?=
# The build folder whose programs install-files copies (the test of the installation points it
# at the test build).
INSTALL_FROM ?= $(RELEASE_DIR)
BINDIR = $(DESTDIR)$(PREFIX)/bin
MANDIR = $(DESTDIR)$(PREFIX)/share/man
SAMPLEDIR = $(DESTDIR)$(PREFIX)/share/tabulon
PROGRAMS := tabulon kordex glyphed
PAGES1 := tabulon.1 kordex.1 glyphed.1
PAGES5 := tabulon.cfg.5 tabulon-templates.5

.PHONY: all build test deps demo bench bench-scaling clean fuzz killtest install install-files \
  uninstall

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages:$$missing (run as root to install them)"; \
	  fi; \
	fi

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug
	cmake --build build -j $(JOBS)

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DTABULON_WERROR=ON -DTABULON_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

demo:
	cmake -S . -B $(DEMO_DIR) -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF
	cmake --build $(DEMO_DIR) -j $(JOBS)
	@sh examples/run-demo.sh $(DEMO_DIR) $(DEMO_OUT)

fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTABULON_FUZZ=ON -DTABULON_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(FUZZ_JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@sh tests/fuzz/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_TIME) $(FUZZ_PARALLEL) $(FUZZ_TARGETS)

killtest: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DTABULON_WERROR=ON -DTABULON_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS) --target e2e_tests
	TABULON_KILLS=$(KILLS) TABULON_KILL_SEED=$(KILL_SEED) $(TEST_DIR)/e2e_tests --gtest_filter='KillRun.*'

bench:
	@sh bench/run-bench.sh $(BENCH_ARGS)

bench-scaling:
	@sh bench/run-bench.sh --scaling $(BENCH_ARGS)

install:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@$(MAKE) --no-print-directory install-files

# The files alone, from the programs already built in INSTALL_FROM. Each -dos flavour's page is
# a link to the native program's page. The sample is examples/ without the demo's script.
install-files:
	install -d $(BINDIR) $(MANDIR)/man1 $(MANDIR)/man5 $(SAMPLEDIR)/examples
	for p in $(PROGRAMS); do \
	  install -m 755 $(INSTALL_FROM)/$$p $(INSTALL_FROM)/$$p-dos $(BINDIR)/ || exit 1; \
	done
	install -m 644 $(addprefix docs/,$(PAGES1)) $(MANDIR)/man1/
	install -m 644 $(addprefix docs/,$(PAGES5)) $(MANDIR)/man5/
	for p in $(PROGRAMS); do ln -sf $$p.1 $(MANDIR)/man1/$$p-dos.1 || exit 1; done
	cd examples && find . -type f ! -name run-demo.sh | while read -r f; do \
	  install -D -m 644 "$$f" "$(SAMPLEDIR)/examples/$$f" || exit 1; \
	done

uninstall:
	for p in $(PROGRAMS); do \
	  rm -f $(BINDIR)/$$p $(BINDIR)/$$p-dos $(MANDIR)/man1/$$p.1 $(MANDIR)/man1/$$p-dos.1; \
	done
	rm -f $(addprefix $(MANDIR)/man5/,$(PAGES5))
	rm -rf $(SAMPLEDIR)

clean:
	rm -rf build $(TEST_DIR) $(DEMO_DIR) $(DEMO_OUT) $(FUZZ_DIR) $(RELEASE_DIR)
