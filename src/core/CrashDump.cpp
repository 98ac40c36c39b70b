#include "core/CrashDump.h"

#include "core/CrashCapture.h"
#include "core/GameStatics.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"
#include "engine/storage/StoreFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>
#include <zlib.h>

const std::string CrashDump::CRASH_DUMP_EXT = ".dmp";
const std::string CrashDump::CRASH_DUMP_ZIP_EXT = ".gz";
const std::string CrashDump::CRASH_DUMP_OLD_ZIP_EXT = ".zip";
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

// Writes `bytes` as one gzip stream at `path`; true only when every byte went out, the file
// closed cleanly and took its name, because only then may the original dump be deleted. It is
// written under a temporary name made new (never through a link someone left there) and renamed
// into place, so a start killed halfway never leaves a cut archive to be announced.
bool writeGzip(const std::string& path, const std::vector<uint8_t>& bytes) {
    engine::StoreFiles& files = engine::StoreFiles::posix();
    const std::string temporary = path + ".tmp";
    files.remove(temporary); // a leftover of a start killed halfway (a link there goes, not its target)
    const int fd = engine::StoreFiles::createNewFile(temporary);
    if (fd < 0) return false;
    gzFile out = gzdopen(fd, "wb");
    if (out == nullptr) {
        files.close(fd);
        files.remove(temporary);
        return false;
    }
    bool ok = true;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - written, 1u << 20));
        ok = gzwrite(out, bytes.data() + written, chunk) == static_cast<int>(chunk);
        written += chunk;
    }
    ok = (gzclose(out) == Z_OK) && ok;
    ok = ok && files.rename(temporary, path) == 0;
    if (!ok) files.remove(temporary);
    return ok;
}

// Only a regular file counts, seen without following a link: a link named like a dump may point
// anywhere, and the host would send whatever it points to.
bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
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
        // Only the suffix counts: "notes.dmp.txt" is no dump, nor is a folder or a link.
        const bool dump = endsWith(name, CRASH_DUMP_EXT);
        const bool zipped = endsWith(name, CRASH_DUMP_ZIP_EXT) || endsWith(name, CRASH_DUMP_OLD_ZIP_EXT);
        if (!dump && !zipped) continue;
        if (!isRegularFile(directory + name)) {
            engine::logWarning("crash dumps: " + directory + name + " is not a regular file; left alone");
            continue;
        }
        (dump ? s_CrashDumpFileNames : s_ZipedCrashDumpFileNames).push_back(directory + name);
    }
}

void CrashDump::ZipCrashDump() {
    for (const std::string& dump : s_CrashDumpFileNames) {
        const std::string zipped = dump.substr(0, dump.size() - CRASH_DUMP_EXT.size()) + CRASH_DUMP_ZIP_EXT;
        std::vector<uint8_t> bytes;
        std::string why;
        if (!engine::Files::readOutsideFile(dump, MAX_DUMP_BYTES, engine::Files::Links::Refuse, bytes, why)) {
            engine::logWarning("crash dump " + dump + " is not read (" + why + "); it is left as it is");
            continue;
        }
        if (!writeGzip(zipped, bytes)) {
            engine::logWarning("could not compress crash dump " + dump + "; it is kept for the next start");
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
