/*
 * Converts a bool to exactly 1 or 0.
 */
#pragma once

class BoolExtension {
public:
    static int ToInt(bool value) { return value ? 1 : 0; }
};
