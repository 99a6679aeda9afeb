// Generates the program icon: three overlapping translucent, brush-textured
// disks (red at the top, green lower left, blue lower right) on a soft white
// halo, transparent outside. Deterministic: the same bytes on every run.
//
// Usage: make_icon [output.png]   (default: assets/icon.png)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

#include "shell/image.h"

namespace {

constexpr int icon_size = 821;
constexpr double disk_radius = 212.0;
constexpr double disk_offset = 134.0;  // from the icon centre to each disk centre
constexpr double disk_alpha = 0.86;
constexpr double halo_radius = 405.0;

struct Disk {
    double angle_deg;  // direction of the centre, 0 = right, y down
    double r, g, b;    // linear-ish 0..1 paint color
    uint32_t seed;
};

constexpr Disk disks[] = {
    {-90.0, 0.92, 0.16, 0.20, 11u},  // red, top
    {150.0, 0.16, 0.74, 0.32, 23u},  // green, lower left
    {30.0, 0.14, 0.40, 0.92, 37u},   // blue, lower right
};

uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double lattice(int x, int y, uint32_t seed) { return (hash(x, y, seed) & 0xffffff) / double(0xffffff); }

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in 0..1, periodic in x with the given period (in lattice cells)
// so that noise laid out along a circle closes without a seam.
double value_noise(double x, double y, int period_x, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = int(fx), y0 = int(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    auto at = [&](int ix, int iy) { return lattice(((ix % period_x) + period_x) % period_x, iy, seed); };
    const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractal(double x, double y, int period_x, uint32_t seed) {
    double sum = 0, weight = 0.5, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += value_noise(x, y, period_x, seed + uint32_t(octave) * 101u) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        period_x *= 2;
        weight *= 0.5;
    }
    return sum / total;
}

double smoothstep(double e0, double e1, double v) {
    const double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return smooth(t);
}

struct Paint {
    double r, g, b, a;
};

// Premultiplied "over".
void over(Paint& dst, double r, double g, double b, double a) {
    dst.r = r * a + dst.r * (1 - a);
    dst.g = g * a + dst.g * (1 - a);
    dst.b = b * a + dst.b * (1 - a);
    dst.a = a + dst.a * (1 - a);
}

// One disk painted with circular brush strokes: fibres run around the centre,
// the rim is ragged like the end of a stroke.
void paint_disk(const Disk& disk, double px, double py, Paint& out) {
    const double center = (icon_size - 1) * 0.5;
    const double angle = disk.angle_deg * std::numbers::pi / 180.0;
    const double cx = center + std::cos(angle) * disk_offset;
    const double cy = center + std::sin(angle) * disk_offset;
    const double dx = px - cx, dy = py - cy;
    const double dist = std::hypot(dx, dy);
    if (dist > disk_radius * 1.1) return;

    const double theta = (std::atan2(dy, dx) + std::numbers::pi) / (2 * std::numbers::pi);
    constexpr int around = 24;  // lattice cells around the circle
    const double rim = disk_radius * (0.97 + 0.05 * fractal(theta * around, 0.5, around, disk.seed));
    const double coverage = 1.0 - smoothstep(rim - 2.5, rim + 0.5, dist);
    if (coverage <= 0) return;

    // Fibres: fine noise across the radius, stretched along the stroke.
    const double fibre = fractal(theta * around * 2, dist / 5.0, around * 2, disk.seed + 7u);
    const double streak = fractal(theta * around, dist / 26.0, around, disk.seed + 13u);
    const double bristle = 0.5 + 0.5 * std::sin(dist / 2.3 + 9.0 * streak);
    const double texture = 0.55 * fibre + 0.25 * streak + 0.20 * bristle;  // 0..1

    const double alpha = coverage * disk_alpha * (0.70 + 0.40 * texture) / 1.10;
    const double shade = 0.80 + 0.40 * texture;
    over(out, std::min(1.0, disk.r * shade), std::min(1.0, disk.g * shade),
         std::min(1.0, disk.b * shade), std::min(1.0, alpha));
}

Paint paint_pixel(double px, double py) {
    const double center = (icon_size - 1) * 0.5;
    const double dist = std::hypot(px - center, py - center);
    // The halo: near-opaque white behind the disks, fading to nothing well
    // inside the square so the corners are fully transparent.
    const double t = std::clamp(dist / halo_radius, 0.0, 1.0);
    const double fall = 1.0 - smoothstep(0.62, 1.0, t);
    Paint out{0, 0, 0, 0};
    over(out, 1.0, 1.0, 1.0, 0.92 * fall * fall);
    for (const Disk& disk : disks) paint_disk(disk, px, py, out);
    return out;
}

uint8_t to_byte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "assets/icon.png";
    shell::Image image{icon_size, icon_size, std::vector<uint8_t>(size_t(icon_size) * icon_size * 4)};
    // 2 x 2 samples per pixel smooth the rims and the finest fibres.
    constexpr double offsets[] = {-0.25, 0.25};
    for (int y = 0; y < icon_size; ++y) {
        for (int x = 0; x < icon_size; ++x) {
            Paint sum{0, 0, 0, 0};
            for (double oy : offsets)
                for (double ox : offsets) {
                    const Paint p = paint_pixel(x + ox, y + oy);
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    sum.a += p.a;
                }
            uint8_t* out = image.rgba.data() + (size_t(y) * icon_size + x) * 4;
            const double a = sum.a / 4;
            out[3] = to_byte(a);
            if (out[3] == 0) continue;
            out[0] = to_byte(sum.r / 4 / a);
            out[1] = to_byte(sum.g / 4 / a);
            out[2] = to_byte(sum.b / 4 / a);
        }
    }
    std::string error;
    if (!shell::save_png(path, image, &error)) {
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", path.c_str(), icon_size, icon_size);
    return 0;
}
