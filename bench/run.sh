#!/usr/bin/env bash
# Runs the benchmark: every renderer on every scene, each in its own process,
# interleaved over several rounds, and prints one table (the fastest round's median).
#   bench/run.sh [BUILD_DIR] [ROUNDS] [REPS]
# PNGs of each renderer's final frame land in BUILD_DIR/bench-out/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-3}"
reps="${3:-200}"
bin="$build/bench"
out="$build/bench-out"
mkdir -p "$out"
[[ -x "$bin/pixwerk_bench" ]] || { echo "bench: $bin/pixwerk_bench not found; build first (tools/build.sh $build)" >&2; exit 1; }

scenes=(demo text shapes image lines)
runs=()
for f in BGRA8888 RGB565 XRGB8888 Indexed8; do runs+=("pixwerk_bench --format $f"); done
if [[ -x "$bin/pixwerk_bench_sdl" ]]; then
    runs+=("pixwerk_bench_sdl --format ARGB8888" "pixwerk_bench_sdl --format RGB565")
else
    echo "bench: SDL2 was not found at build time; skipping the SDL software renderer" >&2
fi
if [[ -x "$bin/pixwerk_bench_osmesa" ]]; then
    runs+=("LP_NUM_THREADS=0 pixwerk_bench_osmesa" "pixwerk_bench_osmesa")
else
    echo "bench: OSMesa (libosmesa6-dev) was not found at build time; skipping llvmpipe" >&2
fi
runs+=("pixwerk_bench --format memset" "pixwerk_bench --format blend" "pixwerk_bench --format palette-calls")

# Every one-thread run on one CPU (BENCH_CPU, default 0): on a shared virtual machine some CPUs run
# a process almost twice as slowly as others, which would otherwise decide the ratios.
pin_one=()
if command -v taskset >/dev/null; then pin_one=(taskset -c "${BENCH_CPU:-0}"); fi

results="$out/results.txt"
: > "$results"
for ((round = 1; round <= rounds; round++)); do
    echo "bench: round $round of $rounds" >&2
    for scene in "${scenes[@]}"; do
        for run in "${runs[@]}"; do
            env_part=""; cmd="$run"
            if [[ "$run" == LP_NUM_THREADS=* ]]; then env_part="${run%% *}"; cmd="${run#* }"; fi
            png=()
            [[ $round -eq 1 ]] && png=(--png "$out")
            # shellcheck disable=SC2086
            pin=()
            [[ "$run" != pixwerk_bench_osmesa ]] && pin=("${pin_one[@]}")
            env $env_part "${pin[@]}" "$bin/"$cmd --scene "$scene" --reps "$reps" "${png[@]}" | grep '^RESULT' >> "$results"
        done
    done
done
for scene in "${scenes[@]}"; do
    for f in BGRA8888 RGB565 XRGB8888 Indexed8; do
        "$bin/pixwerk_bench_counts" --scene "$scene" --format "$f" | grep '^RESULT' >> "$results"
    done
done

# One table: the fastest of the rounds' medians (on a shared machine a whole process now and then
# runs almost twice as slowly, which a median over few rounds still catches), ratio to this
# backend's BGRA8888 time on the same scene.
awk '
function val(line, key,   m) { if (match(line, " " key "=[^ ]*")) { m = substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 2); return m } return "" }
function fastest(list,   n, a, i, m) {
    n = split(list, a, ",")
    m = ""
    for (i = 1; i <= n; i++) if (a[i] != "" && (m == "" || a[i] + 0 < m + 0)) m = a[i]
    return m
}
{
    scene = val($0, "scene"); r = val($0, "renderer"); f = val($0, "format")
    if (r == "pixwerk-counts") { counts[scene "|" f] = sprintf("%.2f / %.2f / %.2f", val($0, "visited") / 1e6, val($0, "blended") / 1e6, val($0, "stored") / 1e6); next }
    key = scene "|" r "|" f
    if (!(key in times)) { order[++n] = key; vtx[key] = val($0, "vertices"); idx[key] = val($0, "indices") }
    times[key] = (key in times) ? times[key] "," val($0, "median_ms") : val($0, "median_ms")
    if (r == "pixwerk") allocs[key] = val($0, "allocs_per_frame")
    if (r == "llvmpipe") { glr = $0; sub(/.*gl_renderer="/, "", glr); sub(/".*/, "", glr); gl_renderer = glr }
}
END {
    for (i = 1; i <= n; i++) { k = order[i]; med[k] = fastest(times[k]) }
    printf "| scene | renderer | format | vertices | indices | ms (fastest round) | ratio to pixwerk BGRA8888 | allocs/frame | Mpx visited / blended / stored |\n"
    printf "|---|---|---|---:|---:|---:|---:|---:|---|\n"
    for (i = 1; i <= n; i++) {
        k = order[i]; split(k, p, "|")
        base = med[p[1] "|pixwerk|BGRA8888"]
        ratio = (base > 0) ? sprintf("%.2f", med[k] / base) : "-"
        v = (p[2] == "floor") ? "-" : vtx[k]; x = (p[2] == "floor") ? "-" : idx[k]
        a = (k in allocs) ? allocs[k] : ""; c = (p[2] == "pixwerk") ? counts[p[1] "|" p[3]] : ""
        printf "| %s | %s | %s | %s | %s | %.3f | %s | %s | %s |\n", p[1], p[2], p[3], v, x, med[k], ratio, a, c
    }
    if (gl_renderer != "") printf "\nGL_RENDERER: %s\n", gl_renderer
}' "$results"
# Ours next to llvmpipe on the demo scene, for the README.
if command -v convert >/dev/null && [[ -f "$out/demo-llvmpipe-RGBA8888-1thread.png" ]]; then
    convert "$out/demo-pixwerk-BGRA8888.png" "$out/demo-llvmpipe-RGBA8888-1thread.png" +append -resize 75% "$out/demo-side-by-side.png"
fi
echo
echo "PNGs: $out" >&2
