// The backend once more, with its pixel counters switched on, for pixwerk_bench_counts.
// Kept apart from the timed build so that counting never costs the timed runs anything.
unsigned long long GBench_PixelsVisited = 0, GBench_PixelsBlended = 0, GBench_PixelsStored = 0, GBench_VaryingRowsOfFour = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_VISITED(n) (GBench_PixelsVisited += (unsigned long long)(n))
#define IMGUI_IMPL_PIXWERK_COUNT_BLENDED(n) (GBench_PixelsBlended += (unsigned long long)(n))
#define IMGUI_IMPL_PIXWERK_COUNT_STORED(n)  (GBench_PixelsStored += (unsigned long long)(n))
#define IMGUI_IMPL_PIXWERK_COUNT_VARYING_ROWS_OF_FOUR(n) (GBench_VaryingRowsOfFour += (unsigned long long)(n))
#include "imgui_impl_pixwerk.cpp"
