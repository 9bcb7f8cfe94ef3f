# The two commands users need: `make run` and `make test`.
BUILD   := build/release
SANBUILD := build/sanitize
FUZZBUILD := build/fuzz
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local

.PHONY: all setup build run test unit sanitize e2e fuzz bench semantics mutants install clean

all: build

setup:
	@scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The editor on the example, with the simulated module on COM1 (see
# tools/module-sim/README.md); the simulator ends with the editor.
run: build
	@scripts/prepare-run.sh $(BUILD) && cd run && exec ../$(BUILD)/tovak DEMO.TVX

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize fuzz

sanitize: setup
	cmake -S . -B $(SANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVAK_SANITIZE=ON
	cmake --build $(SANBUILD) -j $(JOBS) --target unit_tests
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: setup
	CXX=clang++ cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVAK_FUZZ=ON
	cmake --build $(FUZZBUILD) -j $(JOBS)
	scripts/run-fuzzers.sh $(FUZZBUILD) 20

# The program looks for its help in PREFIX/share/tovak beside PREFIX/bin, and
# in the PREFIX it was configured with; DESTDIR stages an install for a
# package.
install: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

# A longer run of the compiled expressions against their direct evaluation
# on the machine model: make semantics [CASES=n] [SEED=n]. The seed is
# printed, so a run that finds a mismatch can be repeated.
CASES ?= 200000
SEED  ?= $(shell date +%s)
semantics: build
	cd $(BUILD) && TOVAK_SEMANTICS_CASES=$(CASES) TOVAK_SEMANTICS_SEED=$(SEED) \
	  tests/unit_tests --gtest_filter=ExpressionSemantics.RandomExpressionsComputeWhatTheyMean

# Small faults put into src/ one at a time, each built and tested in a copy
# of the tree: make mutants [COUNT=n] [SEED=n]. It lists the faults the tests
# miss; it is a look at the tests, never a gate.
COUNT ?= 60
mutants:
	python3 tools/mutation_sample.py --seed $(SEED) --count $(COUNT)

clean:
	rm -rf build
