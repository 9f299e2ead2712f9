/*
 * Checks that move assignment of a ScopedVariant transfers the text, leaves the source VT_EMPTY,
 * and that a self-move keeps the value.
 */
#include <windows.h>

#include "base/ScopedVariant.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(ScopedVariant, MoveAssignmentTakesTheValueAndEmptiesTheSource)
{
    ScopedVariant source(L"テキスト");
    ScopedVariant target(L"old");
    target = std::move(source);
    EXPECT_EQ(target.ToString(), L"テキスト");
    EXPECT_EQ(source.Get().vt, VT_EMPTY);

    ScopedVariant& alias = target;
    target = std::move(alias);  // self-move keeps the value
    EXPECT_EQ(target.ToString(), L"テキスト");
}

} // namespace
