/*
 * Feeds image codecs from memory and catches what they deliver. open_mem turns bytes into a
 * stream, and the sink of a Picture copies decoded rows into it while counting them, so a test can
 * tell missing, repeated and stray rows apart. Diagnostics reach the live Recorder through one
 * static pointer.
 */
#include "support/fd_test_support.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include "support/test_paths.h"

namespace fdt {

static uint32_t picture_row(void *context, int32_t y, const uint8_t *rgb)
{
    auto *p = static_cast<Picture *>(context);
    if (y < 0 || uint32_t(y) >= p->height) {
        ++p->rows_outside;
        return 0x12;
    }
    memcpy(p->row(uint32_t(y)), rgb, size_t(p->width) * 3);
    // A row delivered twice overwrites its pixels and leaves a count of 2; a count of 0 marks a
    // row that never came.
    ++p->row_hits[size_t(y)];
    return 0;
}

FdRowSink Picture::sink()
{
    return FdRowSink{this, picture_row};
}

Picture pattern(uint32_t w, uint32_t h, uint32_t seed)
{
    Picture p(w, h);
    uint32_t s = seed * 2654435761u + 12345;
    for (auto &b : p.rgb) {
        s = s * 1103515245u + 12345u;
        // Bits 16 to 23 are used because the lowest bits of a generator modulo a power of two
        // repeat after a few steps.
        b = uint8_t(s >> 16);
    }
    return p;
}

Picture runs(uint32_t w, uint32_t h)
{
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t *px = p.row(y) + 3 * x;
            // For x = 80, y = 7 this is (2 + 2) % 4 = 0, so red is 0.
            const uint32_t band = (x / 37 + y / 3) % 4;
            px[0] = uint8_t(band * 60);
            px[1] = uint8_t((x % 7 == 3) ? x : 100);
            px[2] = uint8_t(y);
        }
    return p;
}

std::string temp_path(const std::string &name)
{
    return cvtest::test_tmp_dir() + "/" + name;
}

std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::vector<uint8_t> v;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return v;
    // An int, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = getc(f)) != EOF)
        v.push_back(uint8_t(c));
    fclose(f);
    return v;
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

static std::map<FILE *, void *> mem_buffers;

FILE *open_mem(const std::vector<uint8_t> &bytes)
{
    void *copy = malloc(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty())
        memcpy(copy, bytes.data(), bytes.size());
    FILE *f = fmemopen(copy, bytes.size(), "rb");
    if (!f) {
        free(copy);
        return nullptr;
    }
    // fclose does not free a buffer handed to fmemopen, so close_mem finds it here.
    mem_buffers[f] = copy;
    return f;
}

void close_mem(FILE *f)
{
    void *copy = mem_buffers[f];
    mem_buffers.erase(f);
    fclose(f);
    free(copy);
}

static Recorder *active_recorder = nullptr;

static void record(uint32_t severity, int32_t number, int32_t module, const char *text,
                   int int_count, int32_t a, int32_t b)
{
    if (active_recorder)
        active_recorder->seen.push_back({severity, number, module, text ? text : "", int_count, a, b});
}

Recorder::Recorder()
{
    // Only one Recorder may live at a time, since the destructor clears the pointer and the hook
    // outright.
    active_recorder = this;
    fd_diag_set_hook(record);
}

Recorder::~Recorder()
{
    active_recorder = nullptr;
    fd_diag_set_hook(nullptr);
}

bool Recorder::has(int32_t number) const
{
    for (const auto &d : seen)
        if (d.number == number)
            return true;
    return false;
}

void put16(std::vector<uint8_t> &v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void put32(std::vector<uint8_t> &v, uint32_t x)
{
    // Low half first: 0x11223344 is appended as 44 33 22 11.
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

} // namespace fdt
