#include "fringe_check.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace art {

namespace {

int luminance(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

// Whether `p` is `edge` blended towards black: its own colour, darkened.
// (Two colours of the artwork side by side, a red stripe beside a white one,
// are not.)
bool darkened(Rgb p, Rgb edge, int tolerance) {
    const int lp = luminance(p), le = luminance(edge);
    // Darker by more than the tolerance, or by more than half the edge's own
    // luminance on dark artwork (an amber legend's corner).
    if (le == 0 || (lp >= le - tolerance && (2 * lp >= le || le - lp <= tolerance / 2))) return false;
    const auto near = [&](int channel, int of) { return std::abs(channel - of * lp / le) <= tolerance; };
    return near(p.r, edge.r) && near(p.g, edge.g) && near(p.b, edge.b);
}

std::string colour(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

std::vector<std::string> fringe_faults(const Image& image, const Backdrop& backdrop, const FringeRules& rules,
                                       const Image* partly) {
    // Round a bitmap that lies on another, the host shows that one: its
    // edge meets what lies behind as any see-through black does.
    const auto black = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return backdrop.image != nullptr;
        return image.at(x, y) == exact_black;
    };
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < image.width && y < image.height; };
    int count = 0;
    std::string places;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Rgb p = image.at(x, y);
            if (p == exact_black) continue;
            if (!black(x + 1, y) && !black(x - 1, y) && !black(x, y + 1) && !black(x, y - 1)) continue;
            const std::optional<Rgb> behind = backdrop.at(x, y);
            if (partly && partly->width == image.width && partly->height == image.height &&
                partly->at(x, y) != exact_black) {
                const Rgb own = partly->at(x, y);
                const int floor = std::min(luminance(own), behind ? luminance(*behind) : luminance(own));
                if (luminance(p) < floor - rules.tolerance && count++ < rules.places_named)
                    places += (places.empty() ? "" : ", ") + std::string("(") + std::to_string(x) + ", " +
                              std::to_string(y) + ") " + colour(p) + " by " + colour(own);
                continue;
            }
            std::optional<Rgb> edge;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                if (!black(x + dx, y + dy)) continue;
                if (inside(x - dx, y - dy) && !black(x - dx, y - dy)) {
                    const Rgb inward = image.at(x - dx, y - dy);
                    if (!edge || luminance(inward) > luminance(*edge)) edge = inward;
                } else if (!edge) {
                    for (int ny = y - 1; ny <= y + 1; ++ny)
                        for (int nx = x - 1; nx <= x + 1; ++nx)
                            if (inside(nx, ny) && !black(nx, ny) && (nx != x || ny != y) &&
                                (!edge || luminance(image.at(nx, ny)) > luminance(*edge)))
                                edge = image.at(nx, ny);
                }
            }
            if (!edge || !darkened(p, *edge, rules.tolerance)) continue;
            // The artwork's own colour goes on inward (a grey card round
            // white ticks), or round the edge (a rim of paint round a nut,
            // where a blend's coverage would change from pixel to pixel):
            // not a blend.
            const auto same = [&](Rgb n, int tolerance) {
                return std::abs(n.r - p.r) <= tolerance && std::abs(n.g - p.g) <= tolerance &&
                       std::abs(n.b - p.b) <= tolerance;
            };
            const auto beside_black = [&](int nx, int ny) {
                return black(nx + 1, ny) || black(nx - 1, ny) || black(nx, ny + 1) || black(nx, ny - 1);
            };
            bool continues = false;
            int along = 0;
            for (int ny = y - 2; ny <= y + 2 && !continues; ++ny)
                for (int nx = x - 2; nx <= x + 2 && !continues; ++nx) {
                    if (!inside(nx, ny) || black(nx, ny) || (nx == x && ny == y)) continue;
                    const Rgb n = image.at(nx, ny);
                    if (!beside_black(nx, ny))
                        continues = same(n, rules.tolerance);
                    else if (std::abs(nx - x) <= 1 && std::abs(ny - y) <= 1 && same(n, rules.tolerance / 4))
                        ++along;
                }
            if (continues || along >= 2) continue;
            if (behind && luminance(p) >= luminance(*behind) - rules.tolerance) continue;
            if (count++ < rules.places_named)
                places += (places.empty() ? "" : ", ") + std::string("(") + std::to_string(x) + ", " +
                          std::to_string(y) + ") " + colour(p) + " by " + colour(*edge);
        }
    if (count == 0) return {};
    return {"fringe: " + std::to_string(count) + " pixel" + (count == 1 ? "" : "s") +
            " beside the see-through black darker than the artwork's edge, at " + places +
            (count > rules.places_named ? ", ..." : "")};
}

}  // namespace art
