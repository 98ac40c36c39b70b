/*
 * Loads whole files into a string and tests how a name ends.
 */
#include "FileText.h"

#include <fstream>

namespace assetgen {

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    // Opening at the end makes tellg give the byte count, and binary mode keeps that count equal
    // to what read delivers.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) return std::nullopt;
    return bytes;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace assetgen
