# Behind the README's two commands (./corvessa.sh run|test, which install
# make itself first): `make run` and `make test`. Each installs what is
# missing, builds, and then runs the program or the tests.

BUILD     ?= build
SANITIZED ?= build-sanitized
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BOOKS     ?= books
SAMPLE    := $(BOOKS)/psalms/vorlend.mdb
LARGE     := $(BOOKS)/kjv/vorlend.mdb
HUGE      := $(BOOKS)/kjv8/vorlend.mdb

.PHONY: all deps configure build run test sanitized-test sample-book large-book huge-book bench bench-outside clean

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

# A Debian package (build/corvessa_VERSION_ARCH.deb) of the program, the book
# tool and the sample book, installed as the installation's book.
.PHONY: package
package: build sample-book
	cmake -S . -B $(BUILD) -DCORVESSA_INSTALL_BOOK=$(CURDIR)/$(SAMPLE)
	cmake --build $(BUILD) --target package

# The benchmark's 8x book: the King James text eight times, eight verses to a section.
huge-book: build
	@bash bench/make-huge-book.sh $(BUILD)/tools/corvessa-book $(HUGE)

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

# Start-up is measured on a real X server: the one in DISPLAY, else a
# private Xvfb.
bench: build large-book huge-book
	cmake --build $(BUILD) -j$(JOBS) --target corvessa-bench corvessa-bare-window
	@if [ -n "$$DISPLAY" ]; then \
	    QT_QPA_PLATFORM=xcb $(BUILD)/bench/corvessa-bench $(LARGE) $(HUGE); \
	else \
	    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD)/bench/corvessa-bench $(LARGE) $(HUGE); \
	fi

# The reader's actions seen from outside, under a private X server that the
# benchmark starts itself (nothing else draws on it): XTest keys, XDamage frames.
bench-outside: build large-book huge-book
	cmake --build $(BUILD) -j$(JOBS) --target corvessa-bench-outside
	QT_QPA_PLATFORM=xcb $(BUILD)/bench/corvessa-bench-outside $(LARGE) $(HUGE)

clean:
	rm -rf $(BUILD) $(SANITIZED)
