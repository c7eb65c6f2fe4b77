# Behind the README's two commands (./corvessa.sh run|test, which install
# make itself first): `make run` and `make test`. Each installs what is
# missing, builds, and then runs the program or the tests.

BUILD     ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BOOKS     ?= books
SAMPLE    := $(BOOKS)/psalms/vorlend.mdb
LARGE     := $(BOOKS)/kjv/vorlend.mdb

.PHONY: all deps configure build run test sample-book large-book bench clean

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

run: build sample-book
	$(BUILD)/src/corvessa --book $(SAMPLE)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: build large-book
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/corvessa-bench $(LARGE)

clean:
	rm -rf $(BUILD)
