// libpng reports errors by longjmp. Each setjmp lives in a small function
// whose only automatic objects are plain pointers fixed before the setjmp;
// everything that changes afterwards is reached through them, so a jump
// back leaves nothing in an indeterminate state.
#include "host/png_io.h"

#include "host/output_files.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

struct PngContext {
    std::string message;
    std::FILE *file = nullptr;
};

void on_error(png_structp png, png_const_charp message) {
    auto *context = static_cast<PngContext *>(png_get_error_ptr(png));
    context->message = message ? message : "unreadable data";
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

struct ReadState {
    Image *image;
    PngReadInfo *info;
    std::vector<png_bytep> rows;
    std::uint64_t fileBytes;
};

// Deflate expands at most 1032 times, so a file of n bytes holds at most
// about 1032 n bytes of rows: a header promising more is damaged, and is
// refused before its pixels are allocated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Answers true when the image was read.
bool read_png(png_structp png, png_infop pinfo, ReadState *state) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, pinfo);
    const png_uint_32 width = png_get_image_width(png, pinfo);
    const png_uint_32 height = png_get_image_height(png, pinfo);
    const int depth = png_get_bit_depth(png, pinfo);
    const int type = png_get_color_type(png, pinfo);
    const std::uint64_t rawBytes = std::uint64_t(height) * (png_get_rowbytes(png, pinfo) + 1);
    if (rawBytes > kMaxDeflateRatio * state->fileBytes)
        png_error(png, "image larger than its data");
    if (depth == 16) {
        png_set_scale_16(png);
        state->info->reducedFrom16Bits = true;
    }
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        state->info->convertedFromPalette = true;
    }
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        state->info->convertedFromGrey = true;
    }
    if (png_get_valid(png, pinfo, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);
    const int channels = png_get_channels(png, pinfo);
    if (channels != 3 && channels != 4)
        png_error(png, "unexpected channel layout");
    *state->image = Image(static_cast<int>(width), static_cast<int>(height), channels);
    state->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = state->image->pixels.data() + y * state->image->RowBytes();
    png_read_image(png, state->rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool write_png(png_structp png, png_infop pinfo, const Image *image, std::vector<png_bytep> *rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, pinfo, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                 image->channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Photographs gain little from harder deflating, which takes most of a
    // large image's time: the fastest level, one filter for every row.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, pinfo);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool ReadPng(const std::string &path, Image &image, PngReadInfo &info, std::string &error) {
    info = PngReadInfo{};
    PngContext context;
    context.file = std::fopen(path.c_str(), "rb");
    if (!context.file) {
        error = std::strerror(errno);
        return false;
    }
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, context.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(context.file);
        error = "not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
    png_infop pinfo = png ? png_create_info_struct(png) : nullptr;
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(context.file);
        error = "out of memory";
        return false;
    }
    // Images wider or taller than this are refused before their rows are had.
    png_set_user_limits(png, 0x7FFF, 0x7FFF);
    png_init_io(png, context.file);
    png_set_sig_bytes(png, 8);
    struct stat status;
    const std::uint64_t fileBytes = fstat(fileno(context.file), &status) == 0 ? std::uint64_t(status.st_size) : 0;
    ReadState state{&image, &info, {}, fileBytes};
    const bool ok = read_png(png, pinfo, &state);
    png_destroy_read_struct(&png, &pinfo, nullptr);
    std::fclose(context.file);
    if (!ok) {
        if (context.message == "Read Error")
            error = "truncated PNG data";
        else if (context.message.find("user limit") != std::string::npos)
            error = "images wider or taller than 32767 pixels are not supported";
        else
            error = "bad PNG data: " + (context.message.empty() ? std::string("unreadable") : context.message);
        image = Image();
    }
    return ok;
}

namespace {

// libpng's writer and flusher over the context's file: a failure keeps the
// system's reason ("No space left on device"), not libpng's "Write Error".
void write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto *context = static_cast<PngContext *>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, context->file) != length)
        png_error(png, errno != 0 ? std::strerror(errno) : "Write Error");
}

void flush_bytes(png_structp png) {
    auto *context = static_cast<PngContext *>(png_get_io_ptr(png));
    if (std::fflush(context->file) != 0)
        png_error(png, std::strerror(errno));
}

// Writes the PNG data of `image` into `file` and flushes it to the disk;
// the file stays open. False with the reason in `message`.
bool write_png_file(std::FILE *file, const Image &image, std::string &message) {
    PngContext context;
    context.file = file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
    png_infop pinfo = png ? png_create_info_struct(png) : nullptr;
    bool ok = pinfo != nullptr;
    if (ok) {
        png_set_write_fn(png, &context, write_bytes, flush_bytes);
        std::vector<png_bytep> rows(static_cast<size_t>(image.height));
        for (int y = 0; y < image.height; ++y)
            rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.Pixel(0, y));
        ok = write_png(png, pinfo, &image, &rows);
    }
    png_destroy_write_struct(&png, &pinfo);
    if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
        ok = false;
        context.message = std::strerror(errno);
    }
    if (!ok)
        message = context.message.empty() ? "cannot write the PNG data" : context.message;
    return ok;
}

bool writable_image(const Image &image, std::string &error) {
    if ((image.channels != 3 && image.channels != 4) || image.width <= 0 || image.height <= 0) {
        error = "nothing to write";
        return false;
    }
    return true;
}

} // namespace

bool WritePngInto(const std::string &path, const Image &image, std::string &error) {
    if (!writable_image(image, error))
        return false;
    // Never made here: a file its caller has removed stays removed.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    std::FILE *file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        error = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    bool ok = write_png_file(file, image, error);
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    return ok;
}

bool WritePng(const std::string &path, const Image &image, std::string &error) {
    if (!writable_image(image, error))
        return false;
    return WriteOutput(
        path, [&image](const std::string &staged, std::string &why) { return WritePngInto(staged, image, why); },
        error);
}

} // namespace host
