#!/usr/bin/env bash
# Builds and runs Korvex on a Debian machine, installing what is missing first.
#   ./korvex.sh edit [editor arguments]   build, then open the editor (default: the bundled example)
#   ./korvex.sh test                      build, then run the whole test suite on virtual displays
#   ./korvex.sh test-asan                 the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./korvex.sh fuzz [seconds]            build the fuzzers with clang and run each for a while
#   ./korvex.sh bench                     build and run the benchmarks
#   ./korvex.sh package                   build the Debian packages and check them with lintian
#   ./korvex.sh sdk                       install into a prefix, build examples/module against it,
#                                         run its tests and load it in the installed editor
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config binutils libwxgtk3.2-dev libgtk-3-dev
          libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev libxtst-dev
          xvfb xauth clang libclang-rt-14-dev locales gettext wx3.2-i18n lintian)
JOBS=${JOBS:-$(nproc)}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for pkg in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
    # The German catalog and number display are tested under de_DE.UTF-8, whose decimal separator
    # is a comma.
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        as_root sh -c "sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen &&
                       { grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen ||
                         echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen; } && locale-gen >/dev/null"
    fi
}

build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j"$JOBS"
}

# Every GUI test starts a virtual X display of its own (tests/run_on_display.sh), so the suite
# runs in parallel and needs no display of the caller's. A GUI test that waits on a second editor
# process or on the toolkit can miss its time on a machine loaded by the rest of the suite; such a
# test gets one more run, and its first failure stays in the log.
run_tests() {
    local dir=$1
    ctest --test-dir "$dir" --output-on-failure -j"$JOBS" --repeat until-pass:2
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    edit)
        install_missing
        build build
        # Without a document the editor opens the bundled example.
        exec build/bin/korvex_edit "$@"
        ;;
    test)
        install_missing
        build build
        run_tests build
        ;;
    test-asan)
        install_missing
        build build-asan -DKVX_SANITIZE=ON -DKVX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
        # The toolkit's own libraries keep some memory until exit; leaks are checked by our own
        # allocation counters in the tests instead.
        ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
        ;;
    fuzz)
        install_missing
        seconds=${1:-60}
        build build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKVX_SANITIZE=ON \
            -DKVX_BUILD_FUZZ=ON -DKVX_BUILD_TESTS=OFF -DKVX_BUILD_BENCH=OFF
        # Each target runs for the given time on a copy of its seeds, so that the repository's
        # corpus stays as committed. The form target builds real windows: it gets a virtual
        # display of its own, and the toolkit's caches are not counted as leaks.
        for target in strlit snk_text snk_path form; do
            work=$(mktemp -d)
            cp -r "fuzz/corpus/$target/." "$work/"
            run=(env)
            [ "$target" = form ] && run=(env ASAN_OPTIONS=detect_leaks=0 tests/run_on_display.sh)
            dict=()
            [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
            echo "fuzzing $target for ${seconds}s"
            "${run[@]}" "build-fuzz/bin/kvx_fuzz_$target" -max_total_time="$seconds" \
                -print_final_stats=1 "${dict[@]}" "$work" 2>&1 | grep -v -e '^$' -e 'Gtk-' | tail -n 12
            rm -rf "$work"
        done
        ;;
    bench)
        install_missing
        build build
        # The GUI benchmarks need a display: each gets a virtual one of its own. They write their
        # documents into the build tree, on the disk the project lives on.
        for b in build/bin/kvx_bench_*; do
            case "$b" in
                */kvx_bench_form|*/kvx_bench_edit_tree) tests/run_on_display.sh "$b" ;;
                */kvx_bench_open) KVX_BENCH_DIR=build tests/run_on_display.sh "$b" ;;
                */kvx_bench_save) KVX_BENCH_DIR=build "$b" ;;
                *) "$b" ;;
            esac
        done
        ;;
    package)
        install_missing
        # The maintainer is whoever builds: DEBFULLNAME and DEBEMAIL as for Debian's own tools,
        # else the author of the commit being packaged.
        maintainer=${DEBFULLNAME:+$DEBFULLNAME <${DEBEMAIL:-}>}
        [ -n "${DEBEMAIL:-}" ] || maintainer=$(git log -1 --format='%an <%ae>')
        build build-package -DKVX_BUILD_TESTS=OFF -DKVX_BUILD_BENCH=OFF \
            -DKVX_PACKAGE_MAINTAINER="$maintainer"
        rm -f build-package/*.deb
        (cd build-package && cpack >/dev/null)
        # Errors fail the run; warnings and notes are shown.
        lintian --fail-on error build-package/*.deb
        ls build-package/*.deb
        ;;
    sdk)
        install_missing
        build build
        prefix=$PWD/build-sdk/prefix
        rm -rf build-sdk
        cmake --install build --prefix "$prefix" >/dev/null
        # The example knows nothing of this tree: only the installed package.
        cmake -S examples/module -B build-sdk/module -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
        cmake --build build-sdk/module -j"$JOBS"
        ctest --test-dir build-sdk/module --output-on-failure -j"$JOBS"
        cmake --install build-sdk/module --prefix "$prefix" >/dev/null
        # korvex.pc alone is enough to build a module too.
        pc_dir=$(dirname "$(find "$prefix/lib" -name korvex.pc)")
        # shellcheck disable=SC2046
        c++ -std=c++17 -shared -fPIC -fvisibility=hidden -o build-sdk/pc_module.so \
            examples/module/date_module.cpp examples/module/date_prop.cpp \
            $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs korvex)
        # The installed editor lists the module and uses it for the example's dates.
        "$prefix/bin/korvex_edit" --list-modules | tee build-sdk/modules.txt
        grep -q "idents: prop_date$" build-sdk/modules.txt
        xvfb-run -a "$prefix/bin/korvex_edit" examples/module/diary.kvx --select "entries[0]" \
            --verbose --screenshot build-sdk/diary.png 2>build-sdk/diary.log
        if grep -E "comp/suppl|edit/module" build-sdk/diary.log; then
            echo "the installed editor did not make every kind of the example" >&2
            exit 1
        fi
        echo "examples/module builds against $prefix and serves prop_date in the installed editor"
        ;;
    *)
        sed -n '2,11p' "$0"
        exit 2
        ;;
esac
