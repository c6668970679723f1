/*
 * Turns a failed assertion into a C++ exception that a test can catch.
 */
#include "assert_capture.h"

void PixwerkTest_AssertFailed(const char* expr, const char*, int)
{
    // Throwing unwinds out of the failing statement, so nothing after the failed assertion in it
    // runs.
    throw PixwerkTestAssertFailure(expr);
}
