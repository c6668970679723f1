// Dear ImGui configuration of the test build: a failed assertion throws, so a
// test can observe it and read the asserted expression with its message.
#pragma once

void PixwerkTest_AssertFailed(const char* expr, const char* file, int line);
// Two levels, so the reported text shows the expression after macro expansion,
// as the standard assert() that Dear ImGui uses by default would.
#define PIXWERK_ASSERT_EXPANDED(_EXPR) ((_EXPR) ? (void)0 : PixwerkTest_AssertFailed(#_EXPR, __FILE__, __LINE__))
#define IM_ASSERT(_EXPR) PIXWERK_ASSERT_EXPANDED(_EXPR)
