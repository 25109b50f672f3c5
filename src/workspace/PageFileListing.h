#pragma once

#include <cstdint>
#include <unordered_set>

class CPage;

// The page files of the data folder that tell whether a page is present
// (processed image, raw file, image as it came in), listed once: the
// after-load steps of a whole workspace ask for every page, and one listing
// per folder is far cheaper than three file lookups per page.
class CPageFileListing {
public:
    CPageFileListing();

    bool Has(int32_t id, int kind) const;
    // The same answer as CPage::HasAnyImageFile, from the listing.
    bool HasAnyImageFile(const CPage& page) const;

private:
    // Only looked up, never walked: no slot order reaches a file.
    std::unordered_set<int32_t> m_image;
    std::unordered_set<int32_t> m_raw;
    std::unordered_set<int32_t> m_original;
};
