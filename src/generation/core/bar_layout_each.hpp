/*
 * Walks a module pattern once and hands each bar rectangle to the caller's function object.
 * Adjacent plain bars are gathered into one run, which a space, a row end or the end of the
 * pattern flushes as a single rectangle. Positions are summed in 64 bits and clamped to 32 when a
 * rectangle or the result is handed out.
 */
#pragma once
// The bar layout of a module pattern with each rectangle handed to a
// function object: BarcodeRenderer::LayoutBars and the bar filling share it
// without a call through std::function per bar.

#include <algorithm>
#include <climits>

#include "generation/core/barcode_renderer.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

template <class Each>
BarRectangles BarcodeRenderer::LayoutBarsEach(int32_t rowTop, Each& each) const {
    const SymbolLayout& l = LayoutInfo;
    const int64_t m = l.ModuleWidth;
    const int64_t w = l.WideWidth;
    const int64_t fullBar = SaturatingCast<int32_t>(ToPixels(Engine.BarHeight(), Engine.Resolution.DpiY()));
    int64_t h = l.BarHeight;
    int64_t y = rowTop;
    int64_t cursor = 0, runStart = 0, run = 0;
    BarRectangles out;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    auto fill = [&](int64_t x, int64_t top, int64_t width, int64_t height) {
        each(out, Rectangle{clamp(x), clamp(top), clamp(width), clamp(height)});
    };
    auto flush = [&] {
        if (run > 0) fill(runStart, y, run, h);
        run = 0;
    };
    auto space = [&](int64_t advance) {
        flush();
        cursor += advance;
        runStart = cursor;
    };
    const int64_t shortBar = l.ShortBarHeight;
    const int64_t ascender = l.AscenderExtension;
    const char16_t* p = ModulePattern.data();
    const size_t n = ModulePattern.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t symbol = p[i];
        // Runs of narrow bars or spaces (most of a matrix symbol) at once.
        if (symbol == u'1' || symbol == u'0') {
            size_t j = i + 1;
            while (j < n && p[j] == symbol) ++j;
            const int64_t length = m * static_cast<int64_t>(j - i);
            if (symbol == u'1') {
                cursor += length;
                run += length;
            } else {
                space(length);
            }
            // Stops on the last symbol of the run, since the loop adds one: for "1110" j is 3,
            // three modules are added and i goes from 2 to 3.
            i = j - 1;
            continue;
        }
        switch (symbol) {
            case u'1': cursor += m; run += m; break;
            case u'2': cursor += w; run += w; break;
            case u'0': space(m); break;
            case u'*': space(w); break;
            case u'3': space(2 * m); break;
            case u'F': space(m); break;
            case u'\n':
                flush();
                cursor = 0;
                runStart = 0;
                y += h;
                break;
            // The letter and dot bars start at runStart, which equals cursor only while no run is
            // pending. With h 50 and a short bar of 10, this one covers y+40 to y+50.
            case u'.': fill(runStart, y + h - shortBar, m, shortBar); cursor += m; runStart = cursor; break;
            // With h 50 and an extension of 15, A covers y to y+35, D y+15 to y+50 and T y+15 to
            // y+35.
            case u'A': fill(runStart, y, m, h - ascender); cursor += m; runStart = cursor; break;
            case u'D': fill(runStart, y + ascender, m, h - ascender); cursor += m; runStart = cursor; break;
            case u'T': fill(runStart, y + ascender, m, h - 2 * ascender); cursor += m; runStart = cursor; break;
            // S and M change the height for what follows, including the row step at the next
            // newline, until another of them appears.
            case u'S': h = m; break;
            case u'M': h = fullBar; break;
            default: break;
        }
    }
    flush();
    // A last row without a newline still counts in the height; right after a newline cursor is 0
    // and nothing is added.
    if (cursor != 0) y += h;
    cursor += SaturatingCast<int32_t>(l.SupplementSpace);
    out.Cursor = clamp(cursor);
    out.Bottom = clamp(y);
    return out;
}

}  // namespace zelkar::generation
