# These targets do all the set-up on a fresh Debian 12 machine:
#   make run   install what is missing, build, start the gauge
#   make test  install what is missing, build, run every test
#   make package  install what is missing, build, leave the .deb and the Windows .zip in build/
#   make deb   the same for the .deb alone, without the Windows compilers
#   make fuzz  install clang's fuzzer, run each fuzz target for FUZZ_SECONDS
#   make tidy  install clang-tidy, build, run its bug and cost checks over every source file
#   make wine32-guest  make once the virtual machine that tests the 32-bit Windows program here
BUILD ?= build
JOBS ?= $(shell nproc)

# GoogleTest is here because every build configures the tests and the simulator too.
BUILD_PACKAGES := cmake make g++ pkg-config libx11-dev libx11-xcb-dev \
                  libxft-dev libfontconfig-dev libdbus-1-dev libpng-dev fonts-ipafont-gothic libgtest-dev libgmock-dev
RUN_PACKAGES := $(BUILD_PACKAGES) xvfb x11-utils imagemagick
TEST_PACKAGES := $(RUN_PACKAGES) xdotool desktop-file-utils dex dpkg-dev openbox i3-wm fvwm x11-xserver-utils weston \
                 xwayland awesome herbstluftwm sway grim x11-apps icoutils lintian groff mandoc appstream \
                 qemu-system-x86 debootstrap e2fsprogs dbus-daemon dbus-bin at-spi2-core python3-pyatspi strace \
                 orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng python3-gi gir1.2-gtk-3.0 \
                 libatk-adaptor procps
BENCH_PACKAGES := $(RUN_PACKAGES) libxdamage-dev x11-apps conky-std dbus-daemon dbus-bin at-spi2-core xdotool
# dpkg-dev computes the .deb's dependencies.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev
FUZZ_PACKAGES := $(BUILD_PACKAGES) clang libclang-rt-14-dev
TIDY_PACKAGES := $(BUILD_PACKAGES) clang-tidy
WINDOWS_PACKAGES := g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 \
                    binutils-mingw-w64-x86-64 wine wine64

.PHONY: run test bench fuzz tidy package deb build configure windows wine32-guest sim clean

# Only the program and what it needs; the tests and sanitized builds are for make test.
run:
	@scripts/deps.sh $(RUN_PACKAGES)
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) --target pulsegrid -j $(JOBS)
	@scripts/run.sh $(BUILD)/platform/x11/pulsegrid $(BUILD)/screenshot.png

test:
	@scripts/deps.sh $(TEST_PACKAGES) $(WINDOWS_PACKAGES)
	@scripts/wine32.sh
	@scripts/wine32-guest.sh auto
	@scripts/windows.sh
	@$(MAKE) --no-print-directory build WINE_EXE=$(CURDIR)/$(BUILD)/windows/x86_64/pulsegrid.exe
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Idle overhead beside the design floor, xload and conky, all side by side: BENCH_RUNS runs of
# BENCH_SECONDS each; medians, spreads and ratios in build/bench.md.
BENCH_SECONDS ?= 30
BENCH_RUNS ?= 5
bench:
	@scripts/deps.sh $(BENCH_PACKAGES)
	@$(MAKE) --no-print-directory build
	bench/run.sh $(BUILD) $(BUILD)/bench.md $(BENCH_SECONDS) $(BENCH_RUNS)

# Each fuzz target for FUZZ_SECONDS (default 60) in build/fuzz; findings in build/fuzz/crashes.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/deps.sh $(FUZZ_PACKAGES)
	scripts/fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# clang-tidy's bugprone and performance checks (.clang-tidy) over the Linux and Windows sources.
tidy:
	@scripts/deps.sh $(TIDY_PACKAGES) $(WINDOWS_PACKAGES)
	@scripts/windows.sh
	@$(MAKE) --no-print-directory build
	scripts/tidy.sh $(BUILD)

# build/pulsegrid_<version>_<arch>.deb and build/pulsegrid-<version>-windows.zip.
package:
	@scripts/deps.sh $(PACKAGE_PACKAGES)
	@scripts/windows.sh
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) --target pulsegrid -j $(JOBS)
	cmake --build $(BUILD) --target package package_windows

# build/pulsegrid_<version>_<arch>.deb alone.
deb:
	@scripts/deps.sh $(PACKAGE_PACKAGES)
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) --target pulsegrid -j $(JOBS)
	cmake --build $(BUILD) --target package

# The virtual machine that runs the 32-bit program where the kernel cannot (see README).
wine32-guest:
	@scripts/deps.sh qemu-system-x86 debootstrap e2fsprogs
	@scripts/wine32-guest.sh build

# The 32- and 64-bit Windows programs, in build/windows/<arch>/pulsegrid.exe.
windows:
	@scripts/windows.sh

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSEGRID_WINE_EXE=$(WINE_EXE) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

sim: build
	@echo "$(BUILD)/tools/sim/pulsegrid-sim"

clean:
	rm -rf $(BUILD)
