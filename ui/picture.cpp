/*
 * Makes a picture of a wanted size out of ready drawings, on plain pixel arrays. Fitted asks
 * ChooseDrawing for an index and hands that drawing to Scaled, which resamples each axis by itself
 * with weights from Taps. Nothing is kept between calls, so the cost of scaling is paid on each
 * one.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>

namespace ozm {
namespace {

// The weights each target pixel takes of the source pixels along one axis: the source span
// under it, widened to one source pixel where it is narrower and kept inside the source.
struct Tap {
    // weights[k] belongs to source pixel first + k.
    int first;
    std::vector<double> weights;
};

// Both counts must be at least 1, which Scaled checks beforehand. Each tap's weights sum to 1, so
// brightness is kept. From 3 to 2 the step is 1.5: target 0 takes pixels 0 and 1 at 2/3 and 1/3.
std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        double start = i * step, end = (i + 1) * step;
        // Enlarging from 2 to 4, target 1 spans 0.5 to 1; widened about its centre to 0.25 to
        // 1.25, it blends pixels 0 and 1 at 0.75 and 0.25.
        if (end - start < 1) {
            const double centre = (start + end) / 2;
            start = std::clamp(centre - 0.5, 0.0, from - 1.0);
            end = start + 1;
        }
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = static_cast<int>(std::floor(start));
        // A span ending exactly on a boundary leaves out the next pixel; the min keeps a rounding
        // error in end from reaching past the source.
        const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
        for (int s = tap.first; s <= last; ++s)
            tap.weights.push_back((std::min<double>(end, s + 1) - std::max<double>(start, s)) / (end - start));
    }
    return taps;
}

}  // namespace

int ChooseDrawing(std::span<const Picture> drawn, int width, int height) {
    int best = -1;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Picture& p = drawn[i];
        if (p.width == width && p.height == height) return static_cast<int>(i);
        // Larger in one direction only does not count, as the other would still have to be
        // stretched.
        const bool larger = p.width >= width && p.height >= height;
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const Picture& b = drawn[static_cast<std::size_t>(best)];
        const bool bestLarger = b.width >= width && b.height >= height;
        const bool smaller = p.width * p.height < b.width * b.height;
        // Among the larger ones the smallest; where none is larger, the largest.
        if ((larger && (!bestLarger || smaller)) || (!larger && !bestLarger && !smaller)) best = static_cast<int>(i);
    }
    return best;
}

Picture Scaled(const Picture& source, int width, int height) {
    Picture out{width, height, {}};
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return {};
    if (width == source.width && height == source.height) return source;
    const std::vector<Tap> across = Taps(source.width, width), down = Taps(source.height, height);
    // Across first, into rows of three channels, then down.
    std::vector<double> rows(static_cast<std::size_t>(source.height) * static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            double* into =
                &rows[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                      3];
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const Channels c = Unpack(source.At(tap.first + static_cast<int>(k), y));
                into[0] += c.red * tap.weights[k];
                into[1] += c.green * tap.weights[k];
                into[2] += c.blue * tap.weights[k];
            }
        }
    // Sums stay in doubles until here, so rounding happens once: white and black averaged give
    // 127.5, stored as 128.
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const double* from =
                    &rows[(static_cast<std::size_t>(tap.first + static_cast<int>(k)) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3];
                for (int c = 0; c < 3; ++c) sum[c] += from[c] * tap.weights[k];
            }
            // The clamp keeps a channel within its eight bits, or it would spill into its
            // neighbour when shifted.
            const auto channel = [](double v) { return static_cast<Rgb>(std::clamp(std::lround(v), 0L, 255L)); };
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
        }
    }
    return out;
}

// Empty when there are no drawings or a size is not positive.
Picture Fitted(std::span<const Picture> drawn, int width, int height) {
    const int which = ChooseDrawing(drawn, width, height);
    return which < 0 ? Picture{} : Scaled(drawn[static_cast<std::size_t>(which)], width, height);
}

}  // namespace ozm
