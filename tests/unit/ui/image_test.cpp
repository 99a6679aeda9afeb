/*
 * Tests PNG decoding, encoding and saving, and Lanczos resampling, on images built in memory. A
 * small PNG writer turns a PngDesc into file bytes: make_png() lays out the scanlines, wraps them
 * in a zlib stream and frames everything as chunks with checksums. The decoder is tested on that
 * output as well as on the encoder's own. The resampling tests compare results with properties of
 * the filter, such as constancy and identity, or with values worked out by hand.
 */
#include "shell/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// --- a tiny independent PNG writer (stored deflate blocks), so the decoder is
// checked against files libpng did not produce ----------------------------------

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    // Inverting on entry and again on return lets a caller pass an earlier result as crc and
    // continue over the next piece of data.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Works from the low bit up. 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, the order PNG uses for lengths, sizes and checksums and zlib
    // for its trailing checksum.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // Taken after the length is written, because the chunk checksum covers the type and the data
    // but not the length. type must have at least four characters.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
    // The two header bytes read as one number, 0x7801 = 30721 = 31 * 991, must be divisible by 31
    // for a zlib header to be valid.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, so empty input still gets the final block that a deflate stream
    // needs.
    do {
        // A stored block holds its length in 16 bits, so longer data is split. Each block starts
        // with a byte that is 1 only for the last one, then the length and its complement, both
        // low byte first.
        const size_t n = std::min<size_t>(raw.size() - pos, 65535);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes: a starts at 1, both sums are taken modulo 65521, and b
    // goes into the high half.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

struct PngDesc {
    int width, height;
    int bit_depth;
    int color_type;  // 0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA
    bool interlaced = false;
    // Values are in the range of bit_depth, up to 16 bits; for palette images they are palette
    // indices.
    std::vector<uint16_t> samples = {};  // channels per pixel, row-major
    std::vector<uint8_t> palette = {};  // RGB triples
    // Written as the tRNS chunk unaltered: one alpha per palette entry, or a 16-bit key value for
    // gray, so {0, 9} makes gray 9 transparent.
    std::vector<uint8_t> transparency = {};
};

int channels_of(int color_type) {
    switch (color_type) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

// Appends the rows of one pass, taking every dx-th column from x0 and every dy-th row from y0. A
// start of 0, 0 and steps of 1, 1 give the whole image.
void append_scanlines(const PngDesc& s, int x0, int y0, int dx, int dy, std::vector<uint8_t>& raw) {
    const int channels = channels_of(s.color_type);
    for (int y = y0; y < s.height; y += dy) {
        // A pass without columns must contribute nothing at all, not even filter bytes. An image 4
        // pixels wide has no second pass, which starts at column 4.
        if (x0 >= s.width) return;
        raw.push_back(0);  // filter: none
        // Reset for each row, as every scanline starts on a byte boundary.
        int bits = 0, acc = 0;
        for (int x = x0; x < s.width; x += dx) {
            for (int c = 0; c < channels; ++c) {
                const uint16_t v = s.samples[(size_t(y) * s.width + x) * channels + c];
                if (s.bit_depth == 16) {
                    raw.push_back(uint8_t(v >> 8));
                    raw.push_back(uint8_t(v));
                } else if (s.bit_depth == 8) {
                    raw.push_back(uint8_t(v));
                } else {
                    acc = (acc << s.bit_depth) | v;
                    bits += s.bit_depth;
                    // Depths of 1, 2 and 4 divide 8, so the count always hits 8 exactly and no
                    // sample straddles two bytes.
                    if (bits == 8) {
                        raw.push_back(uint8_t(acc));
                        bits = acc = 0;
                    }
                }
            }
        }
        // Fills a partial last byte with zeros at the low end: the 1-bit samples 1, 0, 1 give acc
        // = 5, shifted by 5 to 0xA0.
        if (bits > 0) raw.push_back(uint8_t(acc << (8 - bits)));
    }
}

std::vector<uint8_t> make_png(const PngDesc& s) {
    std::vector<uint8_t> raw;
    if (s.interlaced) {
        // The seven Adam7 passes as first column, first row, column step and row step. Together
        // they visit every pixel once.
        constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) append_scanlines(s, p[0], p[1], p[2], p[3], raw);
    } else {
        append_scanlines(s, 0, 0, 1, 1, raw);
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(s.width));
    put32(header, uint32_t(s.height));
    header.insert(header.end(), {uint8_t(s.bit_depth), uint8_t(s.color_type), 0, 0,
                                 uint8_t(s.interlaced ? 1 : 0)});
    put_chunk(png, "IHDR", header);
    // The palette has to come before the transparency, and both before the image data, for a
    // decoder to accept the order.
    if (!s.palette.empty()) put_chunk(png, "PLTE", s.palette);
    if (!s.transparency.empty()) put_chunk(png, "tRNS", s.transparency);
    put_chunk(png, "IDAT", zlib_stored(raw));
    put_chunk(png, "IEND", {});
    return png;
}

// A different formula for each channel, wrapping modulo 256, so swapped channels or shifted rows
// show up. Alpha varies too, so a round trip that multiplied colors by alpha would lose bytes.
shell::Image pattern_image(int w, int h) {
    shell::Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int i = 0; i < w * h; ++i) {
        image.rgba[i * 4 + 0] = uint8_t(i * 37);
        image.rgba[i * 4 + 1] = uint8_t(255 - i * 11);
        image.rgba[i * 4 + 2] = uint8_t(i * i);
        image.rgba[i * 4 + 3] = uint8_t(i * 53 + 7);
    }
    return image;
}

// --- PNG -------------------------------------------------------------------------

TEST(Png, DecodesEveryColorTypeToRgba8) {
    struct Case {
        const char* name;
        PngDesc desc;
        std::vector<uint8_t> expected;
    };
    // Low depths are stretched to the full range: 4-bit 3 becomes 3 * 17 = 51. The palette case
    // gives an alpha for entry 0 only, and the other entries default to 255. For 16-bit samples,
    // 0x1234 gives 18 whether the low byte is dropped or the value is scaled.
    const Case cases[] = {
        {"gray 1-bit", {3, 1, 1, 0, false, {1, 0, 1}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"gray 4-bit", {2, 1, 4, 0, false, {3, 15}}, {51, 51, 51, 255, 255, 255, 255, 255}},
        {"gray 8-bit with transparent key", {2, 1, 8, 0, false, {9, 200}, {}, {0, 9}},
         {9, 9, 9, 0, 200, 200, 200, 255}},
        {"gray + alpha", {1, 1, 8, 4, false, {100, 30}}, {100, 100, 100, 30}},
        {"palette 2-bit with alpha",
         {3, 1, 2, 3, false, {2, 0, 1}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {128}},
         {70, 80, 90, 255, 10, 20, 30, 128, 40, 50, 60, 255}},
        {"RGB 16-bit", {1, 1, 16, 2, false, {0xFFFF, 0x8080, 0x1234}}, {255, 128, 18, 255}},
        {"RGBA 16-bit", {1, 1, 16, 6, false, {0, 0x0101, 0xFEFE, 0x7F7F}}, {0, 1, 254, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = make_png(c.desc);
        shell::Image image;
        std::string error;
        ASSERT_TRUE(shell::decode_png(file.data(), file.size(), &image, &error)) << error;
        EXPECT_EQ(image.width, c.desc.width);
        EXPECT_EQ(image.height, c.desc.height);
        EXPECT_EQ(image.rgba, c.expected);
    }
}

TEST(Png, InterlacedMatchesProgressive) {
    PngDesc desc{11, 9, 8, 6, false, {}};
    for (int i = 0; i < 11 * 9 * 4; ++i) desc.samples.push_back(uint16_t((i * 29 + 3) % 256));
    const std::vector<uint8_t> plain = make_png(desc);
    desc.interlaced = true;
    const std::vector<uint8_t> interlaced = make_png(desc);

    shell::Image a, b;
    ASSERT_TRUE(shell::decode_png(plain.data(), plain.size(), &a, nullptr));
    ASSERT_TRUE(shell::decode_png(interlaced.data(), interlaced.size(), &b, nullptr));
    // Ties the progressive result to the source samples first; otherwise two decodes that were
    // wrong in the same way would still agree.
    EXPECT_EQ(std::vector<uint8_t>(desc.samples.begin(), desc.samples.end()), a.rgba);
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST(Png, EncodeDecodeRoundTripKeepsEveryByte) {
    for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {64, 65}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const shell::Image image = pattern_image(w, h);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(shell::encode_png(image, &bytes, &error)) << error;
        shell::Image back;
        ASSERT_TRUE(shell::decode_png(bytes.data(), bytes.size(), &back, &error)) << error;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.rgba, image.rgba);
    }
}

TEST(Png, SaveWritesADecodableFileAndReportsBadPaths) {
    const std::filesystem::path dir = testing::TempDir();
    const std::string path = (dir / "zed_save_test.png").string();
    const shell::Image image = pattern_image(5, 4);
    std::string error;
    ASSERT_TRUE(shell::save_png(path, image, &error)) << error;
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    shell::Image back;
    ASSERT_TRUE(shell::decode_png(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(back.rgba, image.rgba);
    std::filesystem::remove(path);

    // Emptied so that the text found below must come from this failure. The parent directory does
    // not exist, and saving is expected to fail rather than create it.
    error.clear();
    EXPECT_FALSE(shell::save_png((dir / "no_such_dir" / "x.png").string(), image, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Png, EncodeRejectsInconsistentImages) {
    // No pixels at all, then 15 bytes where 2 * 2 * 4 = 16 are needed, then a negative width with
    // a buffer that is not empty.
    const shell::Image bad[] = {
        {0, 0, {}},
        {2, 2, std::vector<uint8_t>(15)},
        {-1, 4, std::vector<uint8_t>(16)},
    };
    for (const shell::Image& image : bad) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(shell::encode_png(image, &bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Png, BadBytesFailWithAnErrorAndNeverCrash) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(shell::encode_png(pattern_image(16, 16), &good, nullptr));

    std::vector<std::vector<uint8_t>> inputs = {
        {},
        {0x89, 'P', 'N', 'G'},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
        std::vector<uint8_t>(100, 0xAB),
    };
    // The signature is 8 bytes and the header chunk 25, so the cuts fall just after the signature,
    // inside the header chunk, exactly behind it at 33, and within what follows.
    for (size_t cut : {9, 20, 33, 40, 60}) inputs.emplace_back(good.begin(), good.begin() + long(cut));
    inputs.emplace_back(good.begin(), good.end() - 12);  // no IEND
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x5A;  // CRC mismatch inside IDAT
    inputs.push_back(flipped);
    std::vector<uint8_t> huge = make_png({1, 1, 8, 6, false, {1, 2, 3, 4}});
    huge[16] = 0x7F;  // a width near 2^31, with a valid CRC: refused before allocating
    // The header chunk's type starts at byte 12 and its 13 data bytes end at 28, hence 17 bytes to
    // sum and a checksum at 29. It must be recomputed, or the file would fail for its checksum and
    // never reach the size test.
    const uint32_t crc = crc32(huge.data() + 12, 17);
    for (int k = 0; k < 4; ++k) huge[29 + k] = uint8_t(crc >> (24 - 8 * k));
    inputs.push_back(huge);

    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i);
        // Filled beforehand, so that a decoder writing to its output before it has succeeded would
        // be noticed.
        shell::Image image{3, 3, std::vector<uint8_t>(36, 1)};
        std::string error;
        EXPECT_FALSE(shell::decode_png(inputs[i].data(), inputs[i].size(), &image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.width, 3) << "the output is left untouched on failure";
    }
}

// --- Lanczos -----------------------------------------------------------------------

TEST(Lanczos, ConstantImageStaysConstantAtEverySize) {
    // The low alphas are the hard ones: a color weighted by alpha 128 or 1 must come back exactly
    // after the division, without a rounding error of one level.
    const std::array<uint8_t, 4> colors[] = {{255, 255, 255, 255}, {30, 200, 77, 255},
                                             {201, 13, 99, 128}, {0, 0, 0, 1}};
    const std::pair<int, int> sources[] = {{1, 1}, {5, 3}, {821, 17}};
    for (const auto& color : colors) {
        for (auto [sw, sh] : sources) {
            shell::Image src{sw, sh, {}};
            for (int i = 0; i < sw * sh; ++i) src.rgba.insert(src.rgba.end(), color.begin(), color.end());
            for (int target : {1, 2, 7, 16, 32, 40, 64, 100, 300}) {
                SCOPED_TRACE(testing::Message() << sw << "x" << sh << " -> " << target << " color "
                                                << int(color[0]) << "," << int(color[3]));
                // The height differs from the width so that a mix-up of the two axes cannot go
                // unnoticed.
                const shell::Image dst = shell::resize_lanczos3(src, target, target + 3);
                ASSERT_EQ(dst.width, target);
                ASSERT_EQ(dst.height, target + 3);
                ASSERT_EQ(dst.rgba.size(), size_t(target) * (target + 3) * 4);
                for (size_t p = 0; p < dst.rgba.size(); p += 4)
                    ASSERT_TRUE(std::equal(color.begin(), color.end(), dst.rgba.begin() + long(p)))
                        << "pixel " << p / 4;
            }
        }
    }
}

TEST(Lanczos, SameSizeIsTheIdentity) {
    shell::Image src = pattern_image(9, 6);
    // Opaque pixels keep the alpha weighting out of the comparison. What remains is the kernel,
    // which is 1 at its own sample and 0 at all other whole distances, so each pixel reproduces
    // itself.
    for (size_t p = 3; p < src.rgba.size(); p += 4) src.rgba[p] = 255;
    EXPECT_EQ(shell::resize_lanczos3(src, 9, 6).rgba, src.rgba);
}

TEST(Lanczos, TwoPixelRampUpscaledShowsTheKernelAndClampsItsRinging) {
    // Source samples at 0 and 1; the four outputs sit at -0.25, 0.25, 0.75 and
    // 1.25. With L3(0.25) = 0.890067, L3(0.75) = 0.270190, L3(1.25) = -0.132871
    // the inner two are 255 * 0.270190 / 1.160257 = 59.38 and 195.62; the outer
    // two overshoot (-44.7 and 299.7) and clamp.
    const shell::Image src{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}};
    // Output i is centred at (i + 0.5) / 2 - 0.5 in source pixels. Dividing by the sum of the
    // weights, 0.890067 + 0.270190 = 1.160257, keeps the overall brightness.
    const shell::Image dst = shell::resize_lanczos3(src, 4, 1);
    const std::vector<uint8_t> expected = {0,   0,   0,   255, 59,  59,  59,  255,
                                           196, 196, 196, 255, 255, 255, 255, 255};
    EXPECT_EQ(dst.rgba, expected);
}

TEST(Lanczos, TransparentPixelsDoNotDarkenTheirNeighbours) {
    // Opaque red beside transparent black: straight-alpha filtering would mix
    // the black in and leave a dark fringe.
    const shell::Image src{2, 1, {255, 0, 0, 255, 0, 0, 0, 0}};
    const shell::Image dst = shell::resize_lanczos3(src, 8, 3);
    int translucent = 0;
    for (size_t p = 0; p < dst.rgba.size(); p += 4) {
        // A fully transparent pixel shows no color, so its RGB is not held to anything.
        if (dst.rgba[p + 3] == 0) continue;
        if (dst.rgba[p + 3] < 255) ++translucent;
        EXPECT_EQ(dst.rgba[p], 255) << "pixel " << p / 4;
        EXPECT_EQ(dst.rgba[p + 1], 0);
        EXPECT_EQ(dst.rgba[p + 2], 0);
    }
    // Without some partly transparent pixels the loop would have proved nothing about the blended
    // edge.
    EXPECT_GT(translucent, 0);
}

TEST(Lanczos, DownscaleAveragesFineDetail) {
    // One-pixel stripes are far above the new Nyquist limit: shrinking 8x
    // must give a flat mid gray away from the edges, not aliasing.
    shell::Image src{64, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = (x % 2) ? 255 : 0;
            src.rgba.insert(src.rgba.end(), {v, v, v, 255});
        }
    const shell::Image dst = shell::resize_lanczos3(src, 8, 1);
    // Each output pixel spans four black and four white columns, a mean of 127.5, hence 128 give
    // or take 1. The two pixels at either end are left out, as the widened kernel is cut off most
    // there.
    for (int x = 2; x < 6; ++x) EXPECT_NEAR(dst.rgba[x * 4], 128, 1) << "x " << x;
}

TEST(Lanczos, InvalidInputGivesAnEmptyImage) {
    const shell::Image src = pattern_image(4, 4);
    EXPECT_TRUE(shell::resize_lanczos3(src, 0, 4).rgba.empty());
    EXPECT_TRUE(shell::resize_lanczos3(src, 4, -1).rgba.empty());
    // The size claims 4 x 4 pixels but the buffer is empty, so reading by width and height would
    // run past its end.
    EXPECT_TRUE(shell::resize_lanczos3(shell::Image{4, 4, {}}, 2, 2).rgba.empty());
}

}  // namespace
