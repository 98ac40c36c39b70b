// ScratchDir: a fresh temporary folder per test, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engine::test {

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer;
        // afterwards the string holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "gravok-test-XXXXXX").string();
        // Without a folder no test could go on, and a constructor cannot return a failure.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file below the folder, making its parent folders.
    void write(const std::string& name, const std::string& contents) const {
        const std::filesystem::path file = std::filesystem::path(m_path) / name;
        std::filesystem::create_directories(file.parent_path());
        // Replaces an existing file. The stream is a temporary, so the file is closed before the
        // call returns and can be read at once.
        std::ofstream(file, std::ios::binary) << contents;
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(std::filesystem::path(m_path) / name, std::ios::binary);
        // A missing file gives an empty vector, just as an empty file does; use exists() to tell
        // them apart.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(std::filesystem::path(m_path) / name); }

private:
    std::string m_path;
};

} // namespace engine::test
