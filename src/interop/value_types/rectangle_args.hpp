#pragma once
// Helpers shared by the rectangle export sources.

namespace zelkar::interop::detail {

template <class R, class S>
R WithSize(R r, const S& size) {
    r.Width = size.Width;
    r.Height = size.Height;
    return r;
}

}  // namespace zelkar::interop::detail
