// The web build's tests only: system calls this libc does not have, failing as on a kernel without
// them (ENOSYS), so the files that use them link; their tests are skipped there (tests/main.cpp).
#ifdef __EMSCRIPTEN__
#include <cerrno>

extern "C" {
int mount(const char*, const char*, const char*, unsigned long, const void*) {
    errno = ENOSYS;
    return -1;
}
int umount2(const char*, int) {
    errno = ENOSYS;
    return -1;
}
int unshare(int) {
    errno = ENOSYS;
    return -1;
}
}
#endif
