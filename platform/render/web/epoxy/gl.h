#pragma once
// The web build's stand-in for libepoxy's header: WebGL 2 is OpenGL ES 3.0, whose functions
// emscripten links directly, so only the version queries and one desktop-only call need a word here.

#include <GLES3/gl3.h>

#include <cstdio>

// The context's version as libepoxy reports it: 30 for "OpenGL ES 3.0 (WebGL 2.0 ...)".
inline int epoxy_gl_version() {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!v || std::sscanf(v, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}
inline bool epoxy_is_desktop_gl() { return false; }
inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
