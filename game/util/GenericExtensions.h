#pragma once

class GenericExtensions {
public:
    // Whether `t` equals its type's default value (nullptr for pointers) under the type's equality.
    template <class T>
    static bool IsDefault(const T& t) {
        return t == T{};
    }
};
