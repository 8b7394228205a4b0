#pragma once
// The points a path hands to cairo, in user space as cairo receives them
// (quadratic segments raised to cubics), and the solid source of a colour.
// The canvas draws through these, and the glyph cache uses the same points
// to know when two outlines give cairo the same device path.

#include <cairo.h>

#include <cstdint>

#include "platform/raster/path.hpp"

namespace zelkar::raster {

enum class CairoVerb : uint8_t { Move, Line, Curve, Close };

// Calls visit(verb, points, count) for each element cairo is given: one
// point for Move and Line, three for Curve, none for Close.
template <typename Visit>
void ForEachCairoElement(const Path& path, Visit&& visit) {
    path.ForEachSegment(false, [&visit](const Path::Segment& s) {
        const Point* p = s.pts;
        switch (s.verb) {
            case PathVerb::Move: {
                const double q[2] = {p[0].x, p[0].y};
                visit(CairoVerb::Move, q, 1);
                break;
            }
            case PathVerb::Line: {
                const double q[2] = {p[1].x, p[1].y};
                visit(CairoVerb::Line, q, 1);
                break;
            }
            case PathVerb::Quad: {
                const double q[6] = {p[0].x + 2.0 / 3.0 * (double{p[1].x} - p[0].x),
                                     p[0].y + 2.0 / 3.0 * (double{p[1].y} - p[0].y),
                                     p[2].x + 2.0 / 3.0 * (double{p[1].x} - p[2].x),
                                     p[2].y + 2.0 / 3.0 * (double{p[1].y} - p[2].y),
                                     p[2].x,
                                     p[2].y};
                visit(CairoVerb::Curve, q, 3);
                break;
            }
            case PathVerb::Cubic: {
                const double q[6] = {p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
                visit(CairoVerb::Curve, q, 3);
                break;
            }
            case PathVerb::Close: visit(CairoVerb::Close, nullptr, 0); break;
        }
    });
}

inline void AppendCairoElement(cairo_t* cr, CairoVerb verb, const double* q) {
    switch (verb) {
        case CairoVerb::Move: cairo_move_to(cr, q[0], q[1]); break;
        case CairoVerb::Line: cairo_line_to(cr, q[0], q[1]); break;
        case CairoVerb::Curve: cairo_curve_to(cr, q[0], q[1], q[2], q[3], q[4], q[5]); break;
        case CairoVerb::Close: cairo_close_path(cr); break;
    }
}

inline void SetCairoSolid(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

}  // namespace zelkar::raster
