/*
 * Plain holders of settings behind the layer's parameter interfaces: a rectangle, a list of
 * rectangles with a scale, and the options for creating a document. Nothing here touches a
 * picture; values are stored by setters and handed back by getters for other code to act on.
 */
#pragma once

#include "platform/pixmere/ImageInterfaces.h"

// The small parameter objects: "Image.Region", "Image.ImageModification",
// "Image.CreateDocumentMode". Internal; made through the factory.
namespace Image {

class CRegion : public IRegion {
public:
    VObj::CRect GetRect() const override { return m_rect; }
    void SetRect(const VObj::CRect& rect) override { m_rect = rect; }

private:
    VObj::CRect m_rect;
};

class CImageModification : public IImageModification {
public:
    // Replaces the whole list with one rectangle, so of SetRectangle and SetRegions the later call
    // wins.
    void SetRectangle(const VObj::CRect& rect) override { m_regions = {rect}; }
    void SetRegions(const std::vector<VObj::CRect>& regions) override { m_regions = regions; }
    std::vector<VObj::CRect> GetRegions() const override { return m_regions; }
    void SetScale(CRational scale) override;
    CRational GetScale() const override { return m_scale; }

private:
    std::vector<VObj::CRect> m_regions;
    CRational m_scale;
};

class CCreateDocumentMode : public ICreateDocumentMode {
public:
    // Clears before it sets, so a bit named in both ends up set: flags 6 with clear 3 and set 1
    // give 4 | 1 = 5.
    void SetFlags(uint32_t clear, uint32_t set) override { m_flags = (m_flags & ~clear) | set; }
    uint32_t GetFlags() const override { return m_flags; }
    void SetRotation(int32_t degrees) override;
    int32_t GetRotation() const override { return m_rotation; }
    void SetResolution(int32_t x, int32_t y) override;
    int32_t GetResolutionX() const { return m_xres; }
    int32_t GetResolutionY() const { return m_yres; }
    int32_t GetRegionCount() const override { return static_cast<int32_t>(m_regions.size()); }
    VObj::CPtr<IRegion> GetRegion(int32_t index) const override;
    void AddRegion(const VObj::CPtr<IRegion>& region) override;

private:
    uint32_t m_flags = 0;
    int32_t m_rotation = 0;
    // Stays 0 until SetResolution is called, which itself refuses 0.
    int32_t m_xres = 0;
    int32_t m_yres = 0;
    // Holds no null entries, as AddRegion verifies each one.
    std::vector<VObj::CPtr<IRegion>> m_regions;
};

} // namespace Image
