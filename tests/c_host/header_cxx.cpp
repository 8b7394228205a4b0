// The public header compiles as C++.
#include "zelkar_barcode.h"

static_assert(sizeof(IntPtrArray) == 88);
