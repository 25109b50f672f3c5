/*
 * Looks up the size of a standard paper type in a fixed table indexed by type number.
 */
#include "platform/feedwell/PaperSizeTable.h"

namespace Feedwell {

namespace {

// Types 2 to 42 in order.
constexpr VObj::CSize Sizes[] = {
    {11000, 17000}, {11000, 14880}, {8500, 14000}, {8500, 13000}, {8500, 11000},  {7330, 11000},
    {7250, 10500},  {5500, 8500},   {8500, 13000}, {8500, 12000}, {33110, 46811}, {23386, 33110},
    {16535, 23386}, {11693, 16535}, {8268, 11693}, {5827, 8268},  {27835, 39370}, {19685, 27835},
    {13898, 19685}, {9843, 13898},  {6929, 9843},  {4921, 6929},  {10118, 14331}, {7165, 10118},
    {5039, 7165},   {12756, 18031}, {9016, 12756}, {6378, 9016},  {4488, 6378},   {16929, 24016},
    {12008, 16929}, {8465, 12008},  {8465, 10118}, {4331, 8662},  {5000, 11500},  {4750, 11000},
    {4500, 10380},  {4130, 9500},   {3880, 8880},  {3880, 8580},  {3880, 7500},
};
// Ties the table's 41 entries to the range 2 to 42, so changing one without the other does not
// compile.
static_assert(sizeof(Sizes) / sizeof(Sizes[0]) ==
              LastStandardPaperType - FirstStandardPaperType + 1);

} // namespace

VObj::CSize GetStandardPaperSize(int32_t type) {
    if (type < FirstStandardPaperType || type > LastStandardPaperType)
        return {};
    // The first entry belongs to type 2: type 6 reads Sizes[4], 8500 by 11000.
    return Sizes[type - FirstStandardPaperType];
}

} // namespace Feedwell
