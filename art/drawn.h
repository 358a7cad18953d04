// What the kit drew on a canvas, kept beside its pixels so that the layout
// check (layout_check.h) can see it: every text with its ink, every scale
// mark, and every round part (a dial face, a bezel) that must stay whole.
// Shapes are in the canvas's own pixels, whatever transform the drawing
// used. No drawing library here; the recording calls are in record.h.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "geometry.h"

namespace art {

// A convex polygon, vertices in order round it.
using Polygon = std::vector<Point>;

struct DrawnText {
    std::string text;
    Polygon ink;            // the box round the glyphs' ink
    std::string exemption;  // the named exemption it was drawn under, or empty
    bool numeral = false;   // set round a dial: wants room from its neighbours
};

// A graduation, a range arc, an index: lettering must keep clear of it.
struct DrawnMark {
    std::string kind;             // "tick", "range arc", ... for the messages
    std::vector<Polygon> pieces;  // convex pieces that together cover it
};

// A part that the bitmap's edge must not cut.
struct DrawnPart {
    std::string kind;  // "dial face", "bezel ring"
    Rect bounds;
};

struct Drawn {
    std::vector<DrawnText> texts;
    std::vector<DrawnMark> marks;
    std::vector<DrawnPart> parts;
    std::vector<std::string> exemptions;  // every exemption opened, by name
    std::string open_exemption;           // the one texts are drawn under now

    void append(const Drawn& other) {
        texts.insert(texts.end(), other.texts.begin(), other.texts.end());
        marks.insert(marks.end(), other.marks.begin(), other.marks.end());
        parts.insert(parts.end(), other.parts.begin(), other.parts.end());
        exemptions.insert(exemptions.end(), other.exemptions.begin(), other.exemptions.end());
    }
};

// The box round each text's ink, in pixels.
inline std::vector<Rect> text_boxes(const Drawn& drawn) {
    std::vector<Rect> boxes;
    for (const DrawnText& t : drawn.texts) {
        if (t.ink.empty()) continue;
        double x0 = t.ink[0].x, y0 = t.ink[0].y, x1 = x0, y1 = y0;
        for (Point p : t.ink) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        boxes.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return boxes;
}

}  // namespace art
