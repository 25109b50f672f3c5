#include "foundation/Array.h"

#include <gtest/gtest.h>

TEST(Array, Add_GrowsByHalfAtLeastEight) {
    VObj::CArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 82; ++i) {
        a.Add(i);
        if (capacities.empty() || capacities.back() != a.GetCapacity())
            capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{8, 16, 24, 36, 54, 81, 121}));
}
