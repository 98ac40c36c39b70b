/*
 * Encodes a Canvas as PNG or JPEG bytes in memory, and judges encoded bytes by decoding them. Both
 * encoders refuse an empty canvas, then feed rows of 8-bit pixels to libpng or libjpeg and return
 * the collected bytes. The two problem checks decode the whole picture and throw the pixels away,
 * answering with an empty string when nothing went wrong; the size query reads the PNG header
 * alone. Apart from the results returned, no state is kept between calls.
 */
#include "ImageWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace assetgen {

namespace {

// libpng calls this for each piece of output, in order; the io pointer is the vector that
// encodePng registers with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given explicitly because libpng replaces a null flush function with one that treats the io
// pointer as a FILE*.
void noFlush(png_structp) {}

} // namespace

std::optional<std::vector<uint8_t>> ImageWriter::encodePng(const Canvas& canvas) {
    if (canvas.width() <= 0 || canvas.height() <= 0) {
        return std::nullopt;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    std::vector<uint8_t> pixels = canvas.toRgba8();
    std::vector<png_bytep> rows(static_cast<std::size_t>(canvas.height()));
    for (int y = 0; y < canvas.height(); ++y) {
        // Rows point into `pixels`, which must not be resized or freed before png_write_image is
        // done. With a width of 100, row 2 starts at byte 800.
        rows[static_cast<std::size_t>(y)] = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width()) * 4;
    }
    // libpng reports failure by longjmp; nothing with a destructor is created past this point.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()), static_cast<png_uint_32>(canvas.height()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Placeholders compress well; level 6 keeps the pack build fast on two cores.
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::optional<std::vector<uint8_t>> ImageWriter::encodeJpeg(const Canvas& canvas, int quality, Rgba matte) {
    if (canvas.width() <= 0 || canvas.height() <= 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> rgb(static_cast<std::size_t>(canvas.width()) * static_cast<std::size_t>(canvas.height()) * 3);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Rgba c = canvas.pixel(x, y);
            // JPEG has no alpha, so the straight colour is laid over the matte: red 1 at alpha
            // 0.25 over a matte red of 0 gives 0.25, stored as 64.
            float r = c.r * c.a + matte.r * (1.f - c.a);
            float g = c.g * c.a + matte.g * (1.f - c.a);
            float b = c.b * c.a + matte.b * (1.f - c.a);
            uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width()) + static_cast<std::size_t>(x)) * 3];
            p[0] = static_cast<uint8_t>(r * 255.f + 0.5f);
            p[1] = static_cast<uint8_t>(g * 255.f + 0.5f);
            p[2] = static_cast<uint8_t>(b * 255.f + 0.5f);
        }
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates and grows the memory itself; the caller has
    // to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(canvas.width());
    cinfo.image_height = static_cast<JDIMENSION>(canvas.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(canvas.width()) * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // `buffer` and `size` are final only after jpeg_finish_compress, and jpeg_destroy_compress
    // does not release the buffer.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::optional<ImageSize> ImageWriter::pngSize(const std::vector<uint8_t>& bytes) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover the signature (8), the chunk's length (4) and type (4, at offset 12), then
    // width and height (4 each).
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 || std::memcmp(&bytes[12], "IHDR", 4) != 0) {
        return std::nullopt;
    }
    auto be32 = [&](std::size_t at) {
        // Big-endian: bytes 0, 0, 1, 0 give 256. A value with the top bit set turns negative and
        // is refused below.
        return static_cast<int>((static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
                                (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]));
    };
    ImageSize size{be32(16), be32(20)};
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    return size;
}

std::string ImageWriter::pngProblem(const std::vector<uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return image.message;
    image.format = PNG_FORMAT_RGBA;
    // The buffer size follows from the format, so that is chosen first: RGBA takes 4 bytes a
    // pixel, 200 for a 10 x 5 picture.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    // Our pictures come from libpng itself: a warning (a bad ancillary checksum) is damage too.
    const std::string problem = !read || (image.warning_or_error & PNG_IMAGE_WARNING) ? image.message : "";
    png_image_free(&image);
    // A failed read that left no message still yields a non-empty answer, since empty means the
    // picture is good.
    return read && problem.empty() ? std::string() : problem.empty() ? "cannot be decoded" : problem;
}

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; a warning (a file
// cut short is one: the decoder pads it with grey) is kept as the problem.
struct JpegErrors {
    // Must stay the first member: the callbacks cast libjpeg's pointer to it back to JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool warned = false;
};

void jpegFatal(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // The text is formatted before the jump, while the decoder's state still exists, and replaces
    // any warning kept earlier.
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // Negative levels are warnings, the rest trace output; only the first warning is kept.
    if (level >= 0 || errors->warned) return;
    errors->warned = true;
    info->err->format_message(info, errors->message);
}

} // namespace

std::string ImageWriter::jpegProblem(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFatal;
    errors.manager.emit_message = jpegMessage;
    std::vector<uint8_t> row; // made before the jump point, so a jump leaves nothing behind
    // Set before the decompressor is created, so that a failure there lands here too; destroying
    // the still zeroed struct is harmless.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return errors.message;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output dimensions are known only after jpeg_start_decompress.
    row.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Each row overwrites the last; decoding them all is what brings damage in the picture
        // data to light.
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors.warned ? errors.message : std::string();
}

} // namespace assetgen
