// bitCast: std::bit_cast where the standard library has it, a byte copy where it has not.
#pragma once

#include <bit> // every library we build with has it; not all of them have bit_cast in it
#include <cstring>
#include <type_traits>

namespace engine {

template <class To, class From>
To bitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

} // namespace engine
