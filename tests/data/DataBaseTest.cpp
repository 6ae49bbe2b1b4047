#include "data/DataBase.h"
#include <gtest/gtest.h>
TEST(DataBase, Placeholder) { EXPECT_EQ(TRecord::Size, 216); }
