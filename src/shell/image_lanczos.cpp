// Separable Lanczos resampling (radius 3) of RGBA8 images.
//
// Filtering runs on premultiplied alpha so that fully transparent pixels,
// whatever their stored color, do not bleed into their visible neighbours.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/image.h"

namespace shell {
namespace {

constexpr double lanczos_radius = 3.0;

double lanczos(double x) {
    x = std::abs(x);
    if (x < 1e-12) return 1.0;
    if (x >= lanczos_radius) return 0.0;
    const double px = std::numbers::pi * x;
    return lanczos_radius * std::sin(px) * std::sin(px / lanczos_radius) / (px * px);
}

// Taps of one output sample: source indices first..first+weights.size()-1.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

// When shrinking, the kernel is stretched by the scale so that it also acts as
// the low-pass filter. Taps outside the source are dropped and the remaining
// weights renormalised, which keeps a constant signal constant up to the edge.
std::vector<Taps> make_taps(int src_size, int dst_size) {
    const double scale = double(src_size) / double(dst_size);
    const double stretch = std::max(1.0, scale);
    const double support = lanczos_radius * stretch;
    std::vector<Taps> result(dst_size);
    for (int i = 0; i < dst_size; ++i) {
        const double center = (i + 0.5) * scale - 0.5;
        const int first = std::max(0, int(std::floor(center - support)) + 1);
        const int last = std::min(src_size - 1, int(std::ceil(center + support)) - 1);
        Taps& taps = result[i];
        taps.first = first;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double w = lanczos((s - center) / stretch);
            taps.weights.push_back(w);
            sum += w;
        }
        if (taps.weights.empty() || std::abs(sum) < 1e-9) {
            // Cannot happen for radius 3 (the nearest tap dominates); nearest
            // neighbour keeps the result defined anyway.
            taps.first = std::clamp(int(std::lround(center)), 0, src_size - 1);
            taps.weights.assign(1, 1.0);
            continue;
        }
        for (double& w : taps.weights) w /= sum;
    }
    return result;
}

uint8_t to_byte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return uint8_t(std::lround(v));
}

}  // namespace

Image resize_lanczos3(const Image& src, int width, int height) {
    Image dst;
    if (width <= 0 || height <= 0 || src.width <= 0 || src.height <= 0 ||
        src.rgba.size() != size_t(src.width) * size_t(src.height) * 4)
        return dst;
    const int sw = src.width, sh = src.height;

    // Premultiplied one source row at a time: a whole premultiplied copy of a
    // large picture costs more memory and time than the filtering itself.
    std::vector<double> row(size_t(sw) * 4);
    const std::vector<Taps> taps_x = make_taps(sw, width);
    std::vector<double> wide(size_t(width) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const uint8_t* in = src.rgba.data() + size_t(y) * sw * 4;
        for (size_t p = 0; p < size_t(sw); ++p) {
            const double a = in[p * 4 + 3];
            for (int c = 0; c < 3; ++c) row[p * 4 + c] = in[p * 4 + c] * a / 255.0;
            row[p * 4 + 3] = a;
        }
        for (int x = 0; x < width; ++x) {
            const Taps& t = taps_x[x];
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const double* px = row.data() + size_t(t.first + int(k)) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += px[c] * t.weights[k];
            }
            std::copy(acc, acc + 4, wide.begin() + (size_t(y) * width + x) * 4);
        }
    }

    const std::vector<Taps> taps_y = make_taps(sh, height);
    dst.width = width;
    dst.height = height;
    dst.rgba.assign(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        const Taps& t = taps_y[y];
        for (int x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const double* px = wide.data() + (size_t(t.first + int(k)) * width + x) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += px[c] * t.weights[k];
            }
            uint8_t* out = dst.rgba.data() + (size_t(y) * width + x) * 4;
            const uint8_t alpha = to_byte(acc[3]);
            out[3] = alpha;
            if (alpha == 0) continue;
            // Ringing can push a premultiplied channel above alpha; the clamp
            // in to_byte keeps the color valid.
            for (int c = 0; c < 3; ++c) out[c] = to_byte(acc[c] * 255.0 / acc[3]);
        }
    }
    return dst;
}

}  // namespace shell
