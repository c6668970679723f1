// Lets tests observe Dear ImGui assertion failures (see imconfig_tests.h).
#pragma once
#include <stdexcept>
#include <string>

struct PixwerkTestAssertFailure : std::runtime_error
{
    explicit PixwerkTestAssertFailure(const std::string& expr) : std::runtime_error(expr) {}
};

// Runs `statement` and returns the text of the assertion it failed, or "" when
// it failed none.
#define PIXWERK_CAPTURE_ASSERT(statement)                                    \
    ([&]() -> std::string {                                                  \
        try { statement; } catch (const PixwerkTestAssertFailure& failure) { \
            return failure.what(); }                                         \
        return std::string();                                                \
    }())
