# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, builds, and then runs the program or the tests.

BUILD     ?= build
SANITIZED ?= build-sanitized
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BOOKS     ?= books
SAMPLE    := $(BOOKS)/psalms/vorlend.mdb
LARGE     := $(BOOKS)/kjv/vorlend.mdb

.PHONY: all deps configure build run test sanitized-test sample-book large-book bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release; fi

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# A book is built only when it is missing, so a reader's notes are never
# rebuilt over.
sample-book: build
	@bash tools/make-book.sh psalms $(BUILD)/tools/corvessa-book $(SAMPLE)

large-book: build
	@bash tools/make-book.sh kjv $(BUILD)/tools/corvessa-book $(LARGE)

run: build sample-book
	$(BUILD)/src/corvessa --book $(SAMPLE)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	@$(MAKE) --no-print-directory sanitized-test

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# which also builds the fuzz targets); any report fails it. Only the test
# programs and what they run are built here.
sanitized-test: deps
	@if [ ! -f $(SANITIZED)/CMakeCache.txt ]; then CC=clang CXX=clang++ cmake -S . -B $(SANITIZED) \
		-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCORVESSA_SANITIZE=ON; fi
	cmake --build $(SANITIZED) -j$(JOBS) --target corvessa_suite
	cd $(SANITIZED) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: build large-book
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/corvessa-bench $(LARGE)

clean:
	rm -rf $(BUILD) $(SANITIZED)
