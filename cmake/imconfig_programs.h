// Dear ImGui configuration of this project's programs: assertions stay on in
// every build type, release included, so misuse never passes silently.
#pragma once
#include <stdio.h>
#include <stdlib.h>

static inline void Pixwerk_AssertFailed(const char* expr, const char* file, int line)
{
    fprintf(stderr, "%s:%d: Assertion failed: %s\n", file, line, expr);
    abort();
}
// Two levels, so the reported text shows the expression after macro expansion,
// as the standard assert() that Dear ImGui uses by default would.
#define PIXWERK_ASSERT_EXPANDED(_EXPR) ((_EXPR) ? (void)0 : Pixwerk_AssertFailed(#_EXPR, __FILE__, __LINE__))
#define IM_ASSERT(_EXPR) PIXWERK_ASSERT_EXPANDED(_EXPR)
