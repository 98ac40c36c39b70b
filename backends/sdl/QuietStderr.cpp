/*
 * Points the stderr descriptor itself at /dev/null for the object's lifetime, which also silences
 * libraries that write to it directly.
 */
#include "backends/sdl/QuietStderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace engine::sdl {

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    m_saved = ::dup(STDERR_FILENO);
    if (m_saved >= 0) ::dup2(null, STDERR_FILENO);
    ::close(null);
}

QuietStderr::~QuietStderr() {
    if (m_saved < 0) return;
    // Text buffered while silenced must go to /dev/null too, before the descriptor returns.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
}

} // namespace engine::sdl
