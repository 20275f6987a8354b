#!/usr/bin/env bash
# Builds the product and runs it (./build.sh run), builds and runs every test (./build.sh test),
# or cross-builds the Windows programs into build/windows-release/bin (./build.sh windows).
# Installs the Debian packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
          libcli11-dev nlohmann-json3-dev libmount-dev)
# The tests read report pages back with libxml2 and render one in headless Chromium (about 15 s
# to install here); the fault tests mount a FUSE file system of their own (libfuse3, fusermount3).
test_packages=(libxml2-dev chromium libfuse3-dev fuse3)

# The Windows build: mingw-w64 with posix threads, and Wine to run its tests.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The Windows test programs run under Wine, in a prefix of their own inside the build tree, with
# one wineserver kept for the whole suite and no display.
run_windows_tests() {
    local dir=$1
    export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" TMPDIR=$PWD/$dir/tmp
    mkdir -p "$TMPDIR"
    unset DISPLAY
    # One server for the whole suite, started first so that the prefix set-up uses it too; it
    # refuses to start (and the one running stays) where a server of this prefix runs already.
    wineserver -p 2>/dev/null || true
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    local status=0
    ctest --test-dir "$dir" -j2 --output-on-failure || status=$?
    wineserver -k || true
    return $status
}

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j2
}

case "${1:-}" in
run)
    install_missing "${packages[@]}"
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF
    exec scripts/run-product.sh build/release
    ;;
test)
    install_missing "${packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"
    configure_and_build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_BUILD_TESTS=ON
    ctest --test-dir build/test -j2 --output-on-failure
    # The same suite under the sanitizers; any report fails the run.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizer/tsan.supp
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=address,undefined
    ctest --test-dir build/asan -j2 --output-on-failure
    configure_and_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=thread
    ctest --test-dir build/tsan -j2 --output-on-failure
    # The Windows programs, cross-built, and the same suite under Wine.
    configure_and_build build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_BUILD_TESTS=ON
    run_windows_tests build/windows
    ;;
windows)
    install_missing "${packages[@]}" "${windows_packages[@]}"
    configure_and_build build/windows-release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF
    echo "Windows programs in build/windows-release/bin:"
    ls build/windows-release/bin
    ;;
*)
    echo "usage: $0 run|test|windows" >&2
    exit 2
    ;;
esac
