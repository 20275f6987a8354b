#!/usr/bin/env bash
# Builds the product and runs it (./build.sh run); builds and runs every test (./build.sh test: as
# built, under the sanitizers, and cross-built for Windows under Wine), or one of these builds for
# day-to-day work (./build.sh test linux|ci|asan|tsan|windows); lays the code out as .clang-format
# says (./build.sh format); or cross-builds the Windows programs into build/windows-release/bin
# (./build.sh windows); or makes the Debian packages korvel-stt_<version>-<revision>_amd64.deb (the
# command line) and korvel-stt-gui_<version>-<revision>_amd64.deb (the desktop program) in
# build/package/packages and checks them with lintian (./build.sh package). Installs the Debian
# packages it needs when they are missing. The test builds are the presets of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev libcli11-dev
          nlohmann-json3-dev libmount-dev)
# The tests read report pages back with libxml2 and render one in headless Chromium (about 15 s
# to install here); the fault tests mount a FUSE file system of their own (libfuse3, fusermount3);
# every JSON report the tests write is checked against the schema with python3-jsonschema, and
# every metrics file with promtool (prometheus).
test_packages=(libxml2-dev chromium libfuse3-dev fuse3 python3-jsonschema prometheus)

# The layout check of every test run, and clang-tidy's in CI.
format_packages=(clang-format clang-tidy)

# The Debian packages: the man page is made from the program's help, their dependencies are read
# from the programs' shared libraries, and lintian checks them against Debian's policy.
package_packages=(help2man dpkg-dev file lintian)

# The Windows build: mingw-w64 with posix threads, and Wine to run its tests.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64)

# Another apt or dpkg (an unattended upgrade, a second build) may hold its lock: the installation
# waits for it up to ten minutes rather than fail at once. apt-get update takes the lock of the
# package lists, for which apt's timeout does not wait, so it is tried again while that lock is
# held, within the same ten minutes.
apt_lock_wait=600

update_package_lists() {
    local sudo=$1 deadline=$((SECONDS + apt_lock_wait)) errors
    while ! errors=$($sudo env LC_ALL=C apt-get -o DPkg::Lock::Timeout=$apt_lock_wait update -qq 2>&1 >/dev/null); do
        if ! grep -q "Could not get lock" <<<"$errors" || [ $SECONDS -ge $deadline ]; then
            echo "$errors" >&2
            return 1
        fi
        echo "Waiting for another apt to release the package lists..."
        sleep 5
    done
    [ -z "$errors" ] || echo "$errors" >&2
}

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
    update_package_lists "$sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=$apt_lock_wait install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
}

# In CI a compiler warning fails the build; day to day it stays a warning. The build as built is
# the preset "ci" there (warnings as errors, the benchmarks built too), "dev" day to day.
case "${CI:-}" in
"" | false | 0) werror=OFF linux_preset=dev ;;
*) werror=ON linux_preset=ci ;;
esac

# The Windows test programs run under Wine, in a prefix of their own inside the build tree, with
# one wineserver kept for the whole suite and no display. The test preset "windows" names the same
# prefix, so that ctest --preset windows runs in it afterwards.
run_windows_tests() {
    local dir=build/windows
    export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" TMPDIR=$PWD/$dir/tmp
    mkdir -p "$TMPDIR"
    unset DISPLAY
    # One server for the whole suite, started first so that the prefix set-up uses it too; it
    # refuses to start (and the one running stays) where a server of this prefix runs already.
    wineserver -p 2>/dev/null || true
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    local status=0
    run_tests windows || status=$?
    wineserver -k || true
    return $status
}

# A test preset's tests: those labelled "waiting" (timers, stall rules: little work each) many at
# a time, then the rest as the preset says; both parts run whatever the first found, and either
# failing fails the run.
waiting_jobs=${KORVEL_WAITING_JOBS:-8}
run_tests() {
    local preset=$1 status=0
    ctest --preset "$preset" -L waiting -j "$waiting_jobs" || status=$?
    ctest --preset "$preset" -LE waiting || status=$?
    return $status
}

# The C++ sources of the checkout, NUL-separated.
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}

# A source laid out other than .clang-format says fails the test run before anything is built.
check_format() {
    echo "Checking the layout of the sources (fix with ./build.sh format)"
    sources | xargs -0 clang-format --dry-run --Werror
}

# clang-tidy's checks (.clang-tidy) over the product's sources that a build compiles, read from
# that build's compilation database, and over the test and benchmark sources this branch changed
# (all of them where git cannot tell); any finding fails the test run. After the build, so that
# the files it generates (Qt's moc) are there. The product's headers are checked through the
# product's sources that include them.
tidy_product='common|platform|engine|drives|runs|reports|cli|dialogs|ui'

# The test and benchmark sources that differ from the main branch where this checkout forked
# from it (none on the main branch itself: each was checked on the branch that changed it), one a
# line; every one of them when there is no main branch to compare with.
changed_test_sources() {
    local base
    if base=$(git merge-base HEAD main 2>/dev/null || git merge-base HEAD origin/main 2>/dev/null); then
        git diff --name-only --diff-filter=d "$base" -- 'tests/*.cpp' 'bench/*.cpp'
    else
        git ls-files 'tests/*.cpp' 'bench/*.cpp' 2>/dev/null ||
            find tests bench -name '*.cpp'
    fi
}

check_tidy() {
    local dir=$1 files=() file
    echo "Checking the sources with clang-tidy"
    while IFS= read -r file; do
        [ -n "$file" ] && files+=("$PWD/$file")
    done < <(changed_test_sources)
    local pattern="^$PWD/($tidy_product)/"
    for file in "${files[@]}"; do
        pattern+="|^$(printf '%s' "$file" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
    done
    run-clang-tidy -p "$dir" -j 2 -quiet "$pattern" >"$dir/clang-tidy.log" 2>&1 || {
        grep -E '(error|warning): ' "$dir/clang-tidy.log" | sort -u
        echo "clang-tidy: findings above (all of its output in $dir/clang-tidy.log)"
        return 1
    }
}

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j2
}

# One test build: configured, built and run from its preset (the sanitizers' options are in the
# test presets; any report fails the run).
test_build() {
    local preset=$1
    if [ "$preset" = ci ]; then
        cmake --preset ci >/dev/null
    else
        cmake --preset "$preset" -DKORVEL_WERROR=$werror >/dev/null
    fi
    cmake --build --preset "$preset"
    [ "$preset" = ci ] && check_tidy build/ci
    if [ "$preset" = windows ]; then
        run_windows_tests
    else
        run_tests "$preset"
    fi
}

usage() {
    echo "usage: $0 run | test [linux|ci|asan|tsan|windows] | format | windows | package" >&2
    exit 2
}

case "${1:-}" in
run)
    install_missing "${packages[@]}"
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF
    exec scripts/run-product.sh build/release
    ;;
test)
    case "${2:-all}" in
    all)
        install_missing "${packages[@]}" "${test_packages[@]}" "${windows_packages[@]}" "${format_packages[@]}"
        check_format
        test_build "$linux_preset"
        test_build asan
        test_build tsan
        test_build windows
        ;;
    linux)
        install_missing "${packages[@]}" "${test_packages[@]}" "${format_packages[@]}"
        test_build "$linux_preset"
        ;;
    ci)
        install_missing "${packages[@]}" "${test_packages[@]}" "${format_packages[@]}"
        test_build ci
        ;;
    asan | tsan)
        install_missing "${packages[@]}" "${test_packages[@]}"
        test_build "$2"
        ;;
    windows)
        install_missing "${packages[@]}" "${windows_packages[@]}"
        test_build windows
        ;;
    *) usage ;;
    esac
    ;;
format)
    install_missing "${format_packages[@]}"
    sources | xargs -0 clang-format -i
    ;;
windows)
    install_missing "${packages[@]}" "${windows_packages[@]}"
    configure_and_build build/windows-release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF
    echo "Windows programs in build/windows-release/bin:"
    ls build/windows-release/bin
    ;;
package)
    install_missing "${packages[@]}" "${package_packages[@]}"
    configure_and_build build/package -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF -DKORVEL_MAN_PAGE=ON \
        -DKORVEL_HARDENING=ON
    rm -f build/package/packages/korvel-stt*_*.deb
    (cd build/package && cpack -G DEB >/dev/null)
    echo "Debian packages in build/package/packages:"
    ls build/package/packages/*.deb
    # Any error or warning of lintian's fails the build.
    lintian --fail-on error,warning build/package/packages/*.deb
    ;;
*)
    usage
    ;;
esac
