/*
 * Decodes UTF-8 into UTF-16 units, putting U+FFFD where the bytes are malformed, and passes the
 * units with their count to the VM, so embedded zeros survive.
 */
#include "JavaString.h"

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and bytes above F4 would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}
} // namespace

std::vector<jchar> JavaString::toUtf16(const std::string& utf8) {
    std::vector<jchar> out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const int len = sequenceLength(p[i]);
        // A sequence cut off by the end of the text gives one replacement for each byte left.
        if (len == 0 || i + static_cast<size_t>(len) > n) {
            out.push_back(static_cast<jchar>(REPLACEMENT));
            ++i;
            continue;
        }
        // The shift leaves the lead byte's payload bits: for three bytes, 0x7F >> 3 is 0x0F.
        char32_t cp = len == 1 ? p[i] : p[i] & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (!ok || overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(static_cast<jchar>(REPLACEMENT));
            // Only one byte is skipped, so C3 41 still yields the "A".
            ++i;
            continue;
        }
        // U+1F600 becomes 0xF600, then the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
        i += static_cast<size_t>(len);
    }
    return out;
}

jstring JavaString::create(JNIEnv* env, const std::string& utf8) {
    const std::vector<jchar> units = toUtf16(utf8);
    jstring s = env->NewString(units.data(), static_cast<jsize>(units.size()));
    // A pending exception would disturb the caller's next JNI calls.
    if (s == nullptr) env->ExceptionClear();
    return s;
}
