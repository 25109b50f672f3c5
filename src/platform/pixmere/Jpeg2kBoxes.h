#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The resolution boxes of JP2 files, which OpenJPEG neither writes nor
// reads: a capture-resolution box ("resc") inside the header box ("jp2h").
namespace Image {

// The file with a resolution box added to its header box; unchanged when a
// resolution is 0 or the file has no plain header box.
std::string AddJp2Resolution(std::string file, int32_t xres, int32_t yres);
// The resolution of a capture ("resc") or, failing that, display ("resd")
// box, in dpi; false when there is none or it is out of range.
bool ReadJp2Resolution(std::string_view file, int32_t& xres, int32_t& yres);

} // namespace Image
