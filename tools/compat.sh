#!/usr/bin/env bash
# Builds and runs the version-sensitive tests against Dear ImGui trees of your choice:
#   tools/compat.sh [--build-root DIR] IMGUI_TREE...
# Each tree (a directory holding imgui.h, 1.92 or later) gets one build, in which pixwerk_check,
# the README snippet and the tests of the lifecycle, texture requests, frame driver, options and
# a demo frame at known pixels run. On top of that, the newest release among the trees (one whose
# version has no "WIP") is built with each of the options IMGUI_DISABLE_OBSOLETE_FUNCTIONS,
# IMGUI_USE_BGRA_PACKED_COLOR, "ImDrawIdx=unsigned int" and IMGUI_DISABLE_SSE, the oldest with
# IMGUI_DISABLE_OBSOLETE_FUNCTIONS, and, where the compiler can build 32-bit x86 programs, the newest
# with -m32 -msse2 -mfpmath=sse and the drawing tests. Exits non-zero when any of it fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="$root/build-compat"
if [[ "${1:-}" == "--build-root" ]]; then
    build_root="$2"
    shift 2
fi
[[ $# -gt 0 ]] || { echo "usage: tools/compat.sh [--build-root DIR] IMGUI_TREE..." >&2; exit 2; }
mkdir -p "$build_root"
build_root="$(cd "$build_root" && pwd)"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

version_num() { sed -n 's/^#define IMGUI_VERSION_NUM[[:space:]]*\([0-9]*\).*/\1/p' "$1/imgui.h" | head -n1; }
version_str() { sed -n 's/^#define IMGUI_VERSION[[:space:]]*"\(.*\)".*/\1/p' "$1/imgui.h" | head -n1; }

trees=()
for dir in "$@"; do
    [[ -f "$dir/imgui.h" ]] || { echo "compat: $dir holds no imgui.h" >&2; exit 2; }
    trees+=("$(cd "$dir" && pwd)")
done

# Newest release and oldest tree, by IMGUI_VERSION_NUM.
newest="" newest_num=-1 oldest="" oldest_num=999999
for dir in "${trees[@]}"; do
    num="$(version_num "$dir")"
    if [[ "$(version_str "$dir")" != *WIP* && "$num" -gt "$newest_num" ]]; then newest="$dir" newest_num="$num"; fi
    if [[ "$num" -lt "$oldest_num" ]]; then oldest="$dir" oldest_num="$num"; fi
done

failures=()
summary=()

# configure_and_build NAME TREE TARGETS [cmake arguments...]
configure_and_build() {
    local name="$1" tree="$2" targets="$3"
    shift 3
    local dir="$build_root/$name"
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIMGUI_DIR="$tree" "$@" >"$dir.configure.log" 2>&1 \
        || { cat "$dir.configure.log" >&2; return 1; }
    # shellcheck disable=SC2086
    cmake --build "$dir" --parallel "$jobs" --target $targets >"$dir.build.log" 2>&1 \
        || { tail -n 40 "$dir.build.log" >&2; return 1; }
}

# run_programs NAME: the programs of one build, each in a scratch directory for its imgui.ini.
run_programs() {
    local dir="$build_root/$1" t
    shift
    for t in "$@"; do
        local scratch="$dir/run_$t"
        mkdir -p "$scratch"
        case "$t" in
            pixwerk_check) (cd "$scratch" && "$dir/validation/pixwerk_check") || return 1 ;;
            readme_usage)  (cd "$scratch" && "$dir/tests/readme_usage") && echo "readme_usage: ran 3 frames" || return 1 ;;
            *)             (cd "$scratch" && "$dir/tests/$t" --gtest_brief=1) || return 1 ;;
        esac
    done
}

# one NAME TREE TARGETS -- PROGRAMS -- [cmake arguments...]
one() {
    local name="$1" tree="$2" targets="$3"
    shift 3
    local programs=()
    while [[ "$1" != "--" ]]; do programs+=("$1"); shift; done
    shift
    local start=$SECONDS
    echo "== compat: $name (Dear ImGui $(version_str "$tree"), $tree)"
    if configure_and_build "$name" "$tree" "$targets" "$@" && run_programs "$name" "${programs[@]}"; then
        summary+=("passed  $name ($((SECONDS - start)) s)")
    else
        summary+=("FAILED  $name")
        failures+=("$name")
    fi
}

version_targets="pixwerk_check readme_usage driver_tests driver_format_tests sse_parity_tests"
version_programs=(pixwerk_check readme_usage driver_tests driver_format_tests sse_parity_tests)

for tree in "${trees[@]}"; do
    one "imgui-$(version_str "$tree" | tr ' ' '-')" "$tree" "$version_targets" "${version_programs[@]}" --
done

if [[ -n "$newest" ]]; then
    tag="$(version_str "$newest" | tr ' ' '-')"
    one "imgui-$tag-no-obsolete" "$newest" "$version_targets" "${version_programs[@]}" -- \
        "-DPIXWERK_IMGUI_DEFINITIONS=IMGUI_DISABLE_OBSOLETE_FUNCTIONS"
    one "imgui-$tag-bgra" "$newest" "$version_targets" "${version_programs[@]}" -- \
        "-DPIXWERK_IMGUI_DEFINITIONS=IMGUI_USE_BGRA_PACKED_COLOR"
    one "imgui-$tag-idx32" "$newest" "$version_targets drawing_tests" "${version_programs[@]}" drawing_tests -- \
        "-DPIXWERK_IMGUI_DEFINITIONS=ImDrawIdx=unsigned int"
    one "imgui-$tag-no-sse" "$newest" "$version_targets drawing_tests" "${version_programs[@]}" drawing_tests -- \
        "-DPIXWERK_IMGUI_DEFINITIONS=IMGUI_DISABLE_SSE"
fi
if [[ -n "$oldest" && "$oldest" != "$newest" ]]; then
    one "imgui-$(version_str "$oldest" | tr ' ' '-')-no-obsolete" "$oldest" "$version_targets" "${version_programs[@]}" -- \
        "-DPIXWERK_IMGUI_DEFINITIONS=IMGUI_DISABLE_OBSOLETE_FUNCTIONS"
fi

# 32-bit x86 with SSE arithmetic: the drawing property tests must give the same bytes as on 64 bits.
# GoogleTest is built from Debian's sources in the build tree, for the 32-bit target.
m32_flags="-m32 -msse2 -mfpmath=sse"
if [[ -n "$newest" && "$(uname -m)" == x86_64 ]] && echo 'int main(){}' | g++ $m32_flags -x c++ - -o "$build_root/m32_probe" 2>/dev/null \
   && [[ -d /usr/src/googletest ]]; then
    one "imgui-$(version_str "$newest" | tr ' ' '-')-m32" "$newest" "drawing_tests driver_tests pixwerk_check" drawing_tests driver_tests pixwerk_check -- \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "-DCMAKE_C_FLAGS=$m32_flags" "-DCMAKE_CXX_FLAGS=$m32_flags" \
        -DPIXWERK_GTEST_SOURCE_DIR=/usr/src/googletest
    # The compiler's 32-bit default, x87 arithmetic, must stop the build with the flags to use.
    x87_output="$(g++ -m32 -std=c++11 -fsyntax-only -I"$newest" -I"$root/backends" "$root/backends/imgui_impl_pixwerk.cpp" 2>&1 || true)"
    if [[ "$x87_output" == *"#error"*"-msse2 -mfpmath=sse"* ]]; then
        summary+=("passed  32-bit x87 build refused with the flags to use")
    else
        summary+=("FAILED  32-bit x87 build not refused")
        failures+=("m32-x87")
    fi
else
    summary+=("skipped 32-bit x86: no g++ -m32 (Debian's g++-multilib) or no /usr/src/googletest")
fi

echo "== compat summary"
printf '   %s\n' "${summary[@]}"
if [[ ${#failures[@]} -gt 0 ]]; then
    echo "compat: ${#failures[@]} failed: ${failures[*]}"
    exit 1
fi
echo "compat: all passed"
