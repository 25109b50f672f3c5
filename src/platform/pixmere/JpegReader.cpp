// JPEG files are read here rather than by Leptonica, so that libjpeg's
// messages reach ReportLibraryMessage instead of stderr.
#include "platform/pixmere/FormatCodec.h"
#include "platform/pixmere/LibraryMessages.h"

#include "platform/veltobj/Exception.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

namespace Image {

namespace {

// Manager must stay the first member: libjpeg hands the callbacks a pointer to it, which they cast
// back to the whole struct.
struct CJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    bool EndOfFile = false;
};

// Everything that must survive a longjmp out of ReadJpeg. It lives in ReadJpegFile's frame, so the
// picture and the row buffer can still be released after an error.
struct CJpegRead {
    jpeg_decompress_struct Info{};
    CJpegError Error{};
    PIX* Pix = nullptr;
    std::vector<JSAMPLE> Row;
    bool TooBig = false;
};

void ReportJpegMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    ReportLibraryMessage("libjpeg", text);
}

// libjpeg does not expect this callback to return, so it jumps back to the setjmp in RunRead. The
// jump runs no destructors on its way.
void JpegErrorExit(j_common_ptr info) {
    ReportJpegMessage(info);
    std::longjmp(reinterpret_cast<CJpegError*>(info->err)->Jump, 1);
}

// Negative levels are warnings, after which libjpeg goes on decoding; trace messages, at 0 and
// above, are dropped.
void JpegEmit(j_common_ptr info, int level) {
    if (level < 0) {
        // A file cut short is damaged: its end is grey filler.
        if (info->err->msg_code == JWRN_JPEG_EOF)
            reinterpret_cast<CJpegError*>(info->err)->EndOfFile = true;
        ReportJpegMessage(info);
    }
}

// Any libjpeg call here may leave by longjmp, so this function must own nothing that needs a
// destructor: what it allocates goes into r.
void ReadJpeg(CJpegRead& r, const CEncodedFile& file) {
    j_decompress_ptr info = &r.Info;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(file.Bytes.data()),
                 static_cast<unsigned long>(file.Bytes.size()));
    jpeg_read_header(info, TRUE);
    const int components = info->num_components;
    const int colorType = components == 1 ? ctGray : ctColor;
    const JDIMENSION w = info->image_width, h = info->image_height;
    // The header alone decides this, before any memory for pixels is taken. The flag lets
    // ReadJpegFile destroy the decompressor before it reports the size.
    if (w < 1 || h < 1 || w > MaxDimension || h > MaxDimension ||
        DecodedBytes(w, h, colorType) > MaxDecodedBytes) {
        r.TooBig = true;
        return;
    }
    // Four components are delivered as CMYK and turned into RGB below; libjpeg itself converts the
    // other colour files to RGB.
    info->out_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(info);
    const int channels = info->output_components;
    r.Row.resize(static_cast<size_t>(info->output_width) * static_cast<size_t>(channels));
    r.Pix =
        pixCreate(static_cast<l_int32>(w), static_cast<l_int32>(h), colorType == ctGray ? 8 : 32);
    // Takes the same way out as libjpeg's own errors, so a failed allocation ends in RunRead
    // answering false.
    if (!r.Pix)
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    const int32_t wpl = pixGetWpl(r.Pix);
    while (info->output_scanline < info->output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const JDIMENSION y = info->output_scanline;
        JSAMPROW row = r.Row.data();
        jpeg_read_scanlines(info, &row, 1);
        l_uint32* line = pixGetData(r.Pix) + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        // In the CMYK case the samples are inverted, so 255 means no ink: a colour sample of 200
        // with a black sample of 255 stays 200, and with a black sample of 0 it becomes 0.
        for (JDIMENSION x = 0; x < w; ++x) {
            const JSAMPLE* p = row + static_cast<size_t>(x) * static_cast<size_t>(channels);
            if (channels == 1) {
                SET_DATA_BYTE(line, x, p[0]);
            } else if (channels == 3) {
                line[x] = RgbPixel(p[0], p[1], p[2]);
            } else {
                // Adobe writes CMYK inverted.
                line[x] = RgbPixel(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255);
            }
        }
    }
    jpeg_finish_decompress(info);
    // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per centimetre gives 299.72,
    // stored as 300. With any other unit the numbers are only an aspect ratio, and the resolution
    // becomes 0.
    double scale = info->density_unit == 1 ? 1.0 : info->density_unit == 2 ? 2.54 : 0.0;
    pixSetResolution(r.Pix, static_cast<l_int32>(info->X_density * scale + 0.5),
                     static_cast<l_int32>(info->Y_density * scale + 0.5));
}

bool RunRead(CJpegRead& r, const CEncodedFile& file) {
    // The frame that called setjmp must still be active when longjmp runs, so ReadJpeg is called
    // from here. There are no locals whose values the jump could leave undefined.
    if (setjmp(r.Error.Jump))
        return false;
    ReadJpeg(r, file);
    return true;
}

} // namespace

PIX* ReadJpegFile(const CEncodedFile& file) {
    CJpegRead r;
    // The standard handlers are filled in first and then partly replaced. All this comes before
    // the decompressor is created, since creating it can already report errors.
    r.Info.err = jpeg_std_error(&r.Error.Manager);
    r.Error.Manager.error_exit = JpegErrorExit;
    r.Error.Manager.emit_message = JpegEmit;
    r.Error.Manager.output_message = ReportJpegMessage;
    jpeg_create_decompress(&r.Info);
    const bool ok = RunRead(r, file);
    jpeg_destroy_decompress(&r.Info);
    // A width one past the limit stands for every breach, the byte count included. No picture
    // exists yet in this case, and the decompressor is already gone.
    if (r.TooBig)
        CheckImageSize(file.Name, MaxDimension + 1, 1, ctColor);
    // A file that ended early has a complete-looking picture, partly filler, and is refused all
    // the same. On success the caller owns the returned picture.
    if (!ok || !r.Pix || r.Error.EndOfFile) {
        pixDestroy(&r.Pix);
        RaiseInvalidFile(file.Name);
    }
    return r.Pix;
}

} // namespace Image
