# Two entry points for a fresh machine:
#   make demo  - build, run Tabulon and Kordex on the sample file base in examples/
#   make test  - install what the tests need (as root, when missing), build with
#                warnings as errors and sanitizers, run every test
JOBS ?= $(shell nproc)
TEST_DIR := build-test
DEMO_DIR := build-demo
DEMO_OUT := demo-out
PACKAGES := cmake g++ make libgtest-dev tmux zip unzip arj p7zip-full lhasa crashmail attr tidy chromium

.PHONY: all build test deps demo bench clean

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

bench:
	@sh bench/run-bench.sh $(BENCH_ARGS)

clean:
	rm -rf build $(TEST_DIR) $(DEMO_DIR) $(DEMO_OUT)
