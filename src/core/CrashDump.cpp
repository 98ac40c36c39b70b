#include "core/CrashDump.h"

#include "core/CrashCapture.h"
#include "core/GameStatics.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"

#include <filesystem>
#include <zlib.h>

const std::string CrashDump::CRASH_DUMP_EXT = ".dmp";
const std::string CrashDump::CRASH_DUMP_ZIP_EXT = ".zip";
std::vector<std::string> CrashDump::s_CrashDumpFileNames;
std::vector<std::string> CrashDump::s_ZipedCrashDumpFileNames;

static const GameStatics::Registration s_statics("CrashDump", &CrashDump::resetStatics);

namespace {

// Capture is installed once per process, whichever start-up step gets there first.
bool s_bCaptureTried = false;
CrashCapture* s_ptrInstalledCapture = nullptr;
std::string s_strDumpDirectory;
bool s_bDumpsChecked = false;

bool endsWith(const std::string& name, const std::string& suffix) {
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Writes `bytes` as one gzip stream; true only when every byte went out and the file closed
// cleanly, because only then may the original dump be deleted.
bool writeGzip(const std::string& path, const std::vector<uint8_t>& bytes) {
    gzFile out = gzopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - written, 1u << 20));
        ok = gzwrite(out, bytes.data() + written, chunk) == static_cast<int>(chunk);
        written += chunk;
    }
    ok = (gzclose(out) == Z_OK) && ok;
    return ok;
}

} // namespace

void CrashDump::installCapture(const std::string& directory) {
    if (s_bCaptureTried) return;
    s_bCaptureTried = true;
    CrashCapture* capture = Hooks::captureLayer();
    // A program may run without capture on purpose (gravok-sim throws its folder away); a layer
    // that refuses is a fault worth a warning.
    if (capture == nullptr) {
        engine::logInfo("no crash capture in this program; crashes leave no dump");
        return;
    }
    if (!capture->install(directory, &CrashDump::dumpCallback, nullptr)) {
        engine::logWarning("crash capture could not be installed; crashes of this run will leave no dump");
        return;
    }
    s_ptrInstalledCapture = capture;
    s_strDumpDirectory = directory;
}

void CrashDump::setDumpDirectory(const std::string& directory) {
    if (directory.empty() || directory == s_strDumpDirectory || !s_ptrInstalledCapture) return;
    if (!s_ptrInstalledCapture->setDirectory(directory)) {
        engine::logWarning("crash capture cannot write into " + directory + "; crashes will leave no dump");
        return;
    }
    s_strDumpDirectory = directory;
}

void CrashDump::InitCrashDump() {
    const std::string directory = engine::Files::getInstance().getWritablePath();
    installCapture(directory);
    setDumpDirectory(directory);
    if (s_bDumpsChecked) return;
    s_bDumpsChecked = true;
    CheckCrashDump(directory);
    if (!s_CrashDumpFileNames.empty()) ZipCrashDump();
    if (!s_ZipedCrashDumpFileNames.empty()) JniUtil::sendDumpFiles();
}

void CrashDump::resetStatics() {
    s_CrashDumpFileNames.clear();
    s_ZipedCrashDumpFileNames.clear();
    s_bDumpsChecked = false;
    s_bCaptureTried = false;
    s_ptrInstalledCapture = nullptr;
    s_strDumpDirectory.clear();
}

void CrashDump::CheckCrashDump(const std::string& directory) {
    for (const std::string& name : engine::Files::getInstance().listDirectory(directory)) {
        // Only the suffix of a regular file counts: "notes.dmp.txt" and a folder are not dumps.
        std::error_code error;
        if (!std::filesystem::is_regular_file(directory + name, error)) continue;
        if (endsWith(name, CRASH_DUMP_EXT))
            s_CrashDumpFileNames.push_back(directory + name);
        else if (endsWith(name, CRASH_DUMP_ZIP_EXT))
            s_ZipedCrashDumpFileNames.push_back(directory + name);
    }
}

void CrashDump::ZipCrashDump() {
    for (const std::string& dump : s_CrashDumpFileNames) {
        const std::string zipped = dump.substr(0, dump.size() - CRASH_DUMP_EXT.size()) + CRASH_DUMP_ZIP_EXT;
        auto bytes = engine::Files::getInstance().getDataFromFile(dump);
        if (!bytes || !writeGzip(zipped, *bytes)) {
            // Keep the dump for the next start and drop the partial archive, if any.
            engine::logWarning("could not compress crash dump " + dump + "; it is kept for the next start");
            std::error_code ignored;
            if (!std::filesystem::is_directory(zipped, ignored)) std::filesystem::remove(zipped, ignored);
            continue;
        }
        std::error_code error;
        std::filesystem::remove(dump, error);
        if (error)
            engine::logWarning("compressed crash dump " + dump +
                               " but could not delete it: " + error.message());
        s_ZipedCrashDumpFileNames.push_back(zipped);
    }
}

bool CrashDump::dumpCallback(const char*, void*, bool succeeded) {
    // Signal-handler context: the audio engine is not async-signal-safe, so the music is left to
    // die with the process.
    return succeeded;
}
