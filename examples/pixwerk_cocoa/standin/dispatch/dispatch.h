// Stand-in libdispatch: the main queue and delayed blocks, nothing else.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t dispatch_time_t;
#define DISPATCH_TIME_NOW       (0ull)
#define DISPATCH_TIME_FOREVER   (~0ull)

typedef struct dispatch_queue_s* dispatch_queue_t;
#ifdef __BLOCKS__
typedef void (^dispatch_block_t)(void);
#endif

// Nanoseconds on the monotonic clock; `delta` may be negative.
dispatch_time_t     dispatch_time(dispatch_time_t when, int64_t delta);
dispatch_queue_t    dispatch_get_main_queue(void);
#ifdef __BLOCKS__
void                dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);
#endif

#ifdef __cplusplus
}
#endif
