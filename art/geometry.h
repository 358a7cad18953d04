// The geometry artwork and the bench share: pixels from the top-left corner,
// the centre of pixel (x, y) at (x + 0.5, y + 0.5), angles in degrees
// clockwise from straight up, as needle tables measure them. No drawing
// library, so the bench builds it for Windows too.
#pragma once

#include <cmath>
#include <numbers>

namespace art {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    Point centre() const { return {x + w / 2, y + h / 2}; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    Rect inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

inline Point pixel_centre(int x, int y) { return {x + 0.5, y + 0.5}; }

// The point at `radius` from `centre` in direction `angle_deg`.
inline Point on_dial(Point centre, double radius, double angle_deg) {
    const double a = angle_deg * std::numbers::pi / 180.0;
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

// Direction from `from` to `to`, 0 to 360: the angle a needle pivoted at
// `from` has when its tip points at `to`.
inline double direction_deg(Point from, Point to) {
    const double a = std::atan2(to.x - from.x, from.y - to.y) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

// How far a needle turns clockwise from one direction to another, 0 to 360.
inline double clockwise_turn(double from_deg, double to_deg) {
    double turn = std::fmod(to_deg - from_deg, 360.0);
    if (turn < 0.0) turn += 360.0;
    return turn;
}

}  // namespace art
