#pragma once
// Common base of every object that can be registered with the handle table:
// lookups by kind rely on dynamic_cast from this base.

namespace zelkar {

class Object {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object() = default;
};

}  // namespace zelkar
