// Tests of the scope guards: an action at the scope's end unless released, and a re-entry flag
// that nested scopes keep set.
#include <stdexcept>

#include <gtest/gtest.h>

#include "util/base/util_scope.h"

TEST(UtilScope, ExitRunsAtTheEndOfTheScopeAlsoOnAnException) {
    int Runs = 0;
    {
        auto End = kvx_UtilScopeExit([&] { ++Runs; });
        EXPECT_EQ(Runs, 0);
    }
    EXPECT_EQ(Runs, 1);
    try {
        auto End = kvx_UtilScopeExit([&] { ++Runs; });
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Runs, 2);
}

TEST(UtilScope, ReleasedExitDoesNothing) {
    int Runs = 0;
    {
        auto End = kvx_UtilScopeExit([&] { ++Runs; });
        End.Release();
    }
    EXPECT_EQ(Runs, 0);
}

// Checks that the flag is set inside, stays set when an inner scope ends, and is given back.
TEST(UtilScope, FlagIsSetForTheScopeAndNests) {
    bool Busy = false;
    {
        kvx_CUtilScopeFlag Outer(Busy);
        EXPECT_TRUE(Busy);
        {
            kvx_CUtilScopeFlag Inner(Busy);
            EXPECT_TRUE(Busy);
        }
        EXPECT_TRUE(Busy) << "the outer scope still holds it";
    }
    EXPECT_FALSE(Busy);
}
