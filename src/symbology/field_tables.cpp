/*
 * Builds the power and logarithm tables of finite fields and caches them for the process. Binary
 * and PrimeField check their arguments, then Lookup returns the cached tables or has Build make
 * them. One mutex covers both search and construction, so concurrent first requests for a field
 * build it once.
 */
#include "symbology/field_tables.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "util/errors.hpp"

namespace zelkar {
namespace {

using Key = std::tuple<bool, int32_t, int32_t>;

std::unique_ptr<FieldTables> Build(bool prime, int32_t parameter, int32_t size) {
    auto t = std::make_unique<FieldTables>();
    t->Size = size;
    t->Parameter = parameter;
    t->Prime = prime;
    t->Exp.assign(static_cast<size_t>(size), 0);
    t->Log.assign(static_cast<size_t>(size), 0);
    int64_t x = 1;
    // The powers must run through every non-zero element before returning to 1, or Log stays
    // incomplete. With size 16 and parameter 0x13 they start 1, 2, 4, 8, then 16 ^ 19 = 3.
    for (int32_t i = 0; i < size; ++i) {
        t->Exp[static_cast<size_t>(i)] = static_cast<int32_t>(x);
        if (prime) {
            // Needs 64 bits: with modulus 65537 the product can reach 65536 x 65536.
            x = x * parameter % size;
        } else {
            x *= 2;
            if (x >= size) x ^= parameter;
        }
    }
    // Stops before the last power, which is 1 again and would overwrite Log[1] = 0 with size - 1.
    for (int32_t i = 0; i < size - 1; ++i) t->Log[static_cast<size_t>(t->Exp[static_cast<size_t>(i)])] = i;
    return t;
}

const FieldTables& Lookup(bool prime, int32_t parameter, int32_t size) {
    static std::mutex lock;
    static std::map<Key, std::unique_ptr<FieldTables>> fields;
    const std::lock_guard<std::mutex> guard(lock);
    // A new key starts as a null slot. If Build throws, the slot stays null and the next call
    // tries again.
    auto& slot = fields[Key(prime, parameter, size)];
    if (!slot) slot = Build(prime, parameter, size);
    return *slot;
}

}  // namespace

const FieldTables& FieldTables::Binary(int32_t primitive, int32_t size) {
    if (size < 2 || size > 65536 || (size & (size - 1)) != 0) {
        ThrowArgument("size", "A binary field has a power of two from 2 to 65536 elements.");
    }
    // Comes after the size check, which keeps 2 * size within range.
    if (primitive < size || primitive >= 2 * size) {
        ThrowArgument("primitive", "The primitive polynomial must include the field's top term.");
    }
    return Lookup(false, primitive, size);
}

const FieldTables& FieldTables::PrimeField(int32_t modulus, int32_t generator) {
    if (modulus < 2 || modulus > 65537) ThrowArgument("modulus", "A prime field's modulus is 2 to 65537.");
    if (generator < 1 || generator >= modulus) ThrowArgument("generator", "The generator lies between 1 and the modulus.");
    return Lookup(true, generator, modulus);
}

}  // namespace zelkar
