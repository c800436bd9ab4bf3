#include "platform/ole/Variant.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Variant, HoldsKinds)
{
    EXPECT_EQ(Variant().VarType(), varEmpty);
    EXPECT_EQ(Variant(3).VarType(), varInteger);
    EXPECT_EQ(Variant(u"x").VarType(), varOleStr);
    EXPECT_EQ(Variant("x").VarType(), varString);
}

} // namespace
} // namespace kv
