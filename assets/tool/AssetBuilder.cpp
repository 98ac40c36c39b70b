/*
 * Turns a source folder into a pack folder, redoing a source when its hash or its files on disk no
 * longer match the last run. Fonts, plain files, and sheet and sound manifests each become jobs: a
 * hash, and a closure that writes through one shared PackWriter. Jobs that are still fresh just
 * claim their old files, and the others run on a small thread pool. The claims then form the next
 * cache and decide which old files to delete, so both steps must wait until the threads are
 * joined. A last check covers the whole pack.
 */
#include "AssetBuilder.h"

#include "BuildCache.h"
#include "Fields.h"
#include "FileText.h"
#include "PackChecker.h"
#include "PackWriter.h"
#include "Plist.h"
#include "SheetBuilder.h"
#include "SoundBuilder.h"
#include "TextRenderer.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// Editor leftovers and hidden files are not assets.
bool isIgnored(const fs::path& path) {
    std::string name = path.filename().string();
    return name.empty() || name[0] == '.' || name.back() == '~' || name == "README.md";
}

// A missing folder gives an empty list, so a source tree may do without sounds/, for example. An
// empty extension accepts every file name that is not ignored. The result is sorted because
// directory iteration has no fixed order, and the jobs should be queued the same way on each run.
std::vector<fs::path> filesUnder(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> found;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return found;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || isIgnored(it->path())) continue;
        if (extension.empty() || it->path().extension() == extension) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Identifies this build of the tool: a rebuilt tool rebuilds the whole pack.
uint64_t toolIdentity() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::string id = "assetgen";
    // The size and modification time of the running binary stand in for its contents. When the
    // link cannot be read, the identity is just the fixed word.
    if (!ec) {
        id += std::to_string(fs::file_size(self, ec));
        auto stamp = fs::last_write_time(self, ec);
        id += std::to_string(stamp.time_since_epoch().count());
    }
    return BuildCache::hash(id);
}

// One unit of work. The same `where` string is the key in the cache, in the report and in the pack
// claims, so a job must pass it unchanged to all three, or its failures and files are not found
// again.
struct Job {
    std::string where; // source path relative to the source folder
    uint64_t hash = 0;
    std::function<void()> run;
};

void checkStructuredFile(const std::string& rel, const std::string& text, Report& report) {
    if (endsWith(rel, ".xml") || endsWith(rel, ".plist")) {
        std::string error;
        if (!Plist::parse(text, error)) report.error(rel, "not a well-formed property list: " + error);
    } else if (endsWith(rel, ".json") || endsWith(rel, ".ExportJson")) {
        // The parsed value is dropped: here parsing serves only to check the text. Files with
        // other endings pass through unchecked.
        parseJsonText(text, rel, report);
    }
}

} // namespace

bool AssetBuilder::run(const std::string& sourceDir, const std::string& outDir, int threads) {
    fs::path source(sourceDir);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        m_report.error(outDir, "cannot create the pack folder (" + ec.message() + ")");
        return false;
    }
    PackWriter out(outDir, m_report);
    TextRenderer text;
    BuildCache cache;
    const std::string cacheFile = outDir + "/.assetgen-cache";
    cache.load(cacheFile);
    const uint64_t tool = toolIdentity();
    std::vector<Job> jobs;

    // Fonts first: the sheets draw their captions with them.
    std::string fontsText;
    fs::path fontsFile = source / "fonts.json";
    if (auto content = readWholeFile(fontsFile)) {
        fontsText = *content;
        if (auto manifest = parseJsonText(fontsText, "fonts.json", m_report)) {
            Fields root(*manifest, "fonts.json", "", m_report);
            std::string stamps;
            struct Copy { std::string from, to; };
            std::vector<Copy> copies;
            for (const Fields& font : root.objects("fonts")) {
                std::string path = font.requiredString("path");
                std::string from = font.requiredString("from");
                if (path.empty() || from.empty()) continue;
                if (!fs::is_regular_file(from, ec)) {
                    std::string package = font.string("package");
                    font.error("the system font " + from + " is missing" +
                               (package.empty() ? std::string() : " (install the Debian package " + package + ")"));
                    continue;
                }
                std::string alias = font.string("alias");
                std::string error;
                // The alias is optional. A font without one is still copied into the pack but is
                // not registered for drawing captions.
                if (!alias.empty() && !text.addFont(alias, from, error)) {
                    font.error(error);
                    continue;
                }
                // Size and modification time stand in for the font's bytes, so a replaced system
                // font changes the hash without being read here.
                stamps += from + std::to_string(fs::file_size(from, ec)) + std::to_string(fs::last_write_time(from, ec).time_since_epoch().count());
                copies.push_back({from, path});
            }
            // All fonts share one job, so a change to one copies them all again. The hash chains
            // the tool, the manifest text and the stamps, and a change in any of them makes the
            // job stale.
            jobs.push_back({"fonts.json", BuildCache::hash(stamps, BuildCache::hash(fontsText, tool)), [this, copies, &out]() {
                for (const Copy& copy : copies) {
                    auto bytes = readWholeFile(copy.from);
                    if (!bytes) {
                        m_report.error("fonts.json", "cannot read " + copy.from);
                        continue;
                    }
                    out.write(copy.to, *bytes, "fonts.json");
                }
            }});
        }
    } else {
        m_report.error("fonts.json", "missing: the pack needs its fonts");
    }
    if (!text.hasFont("latin")) {
        m_report.error("fonts.json", "no font has the alias \"latin\", which captions use by default");
    }
    // Seeds the hash of each sheet, so editing fonts.json rebuilds the sheets. Sounds draw no text
    // and are seeded with the tool's identity alone.
    const uint64_t fontsHash = BuildCache::hash(fontsText, tool);

    for (const fs::path& file : filesUnder(source / "files", "")) {
        std::string rel = fs::relative(file, source).generic_string();
        // The pack path drops the leading folder: files/ui/a.png is reported as "files/ui/a.png"
        // but written as "ui/a.png".
        std::string packPath = fs::relative(file, source / "files").generic_string();
        auto content = readWholeFile(file);
        if (!content) {
            m_report.error(rel, "cannot read the file");
            continue;
        }
        // The closure owns a copy of the bytes because `content` ends with this loop pass. It may
        // hold `out` by reference, since the workers are joined before run() returns.
        jobs.push_back({rel, BuildCache::hash(*content, tool), [this, rel, packPath, bytes = *content, &out]() {
            checkStructuredFile(rel, bytes, m_report);
            if (!m_report.failedFor(rel)) out.write(packPath, bytes, rel);
        }});
    }
    for (const char* kind : {"sheets", "sounds"}) {
        bool bSheets = std::string(kind) == "sheets";
        for (const fs::path& file : filesUnder(source / kind, ".json")) {
            std::string rel = fs::relative(file, source).generic_string();
            auto content = readWholeFile(file);
            if (!content) {
                m_report.error(rel, "cannot read the file");
                continue;
            }
            uint64_t hash = BuildCache::hash(*content, bSheets ? fontsHash : tool);
            jobs.push_back({rel, hash, [this, rel, bSheets, json = *content, &out, &text]() {
                auto manifest = parseJsonText(json, rel, m_report);
                if (!manifest) return;
                if (bSheets) SheetBuilder(out, text, m_report).build(*manifest, rel);
                else SoundBuilder(out, m_report).build(*manifest, rel);
            }});
        }
    }
    // Leaves before any job runs and before the cache is saved, so the record of the last run
    // stays as it was.
    if (m_report.failed()) {
        return false;
    }

    // Unchanged sources keep their files; they still claim them so that clashes are caught.
    std::vector<Job*> pending;
    for (Job& job : jobs) {
        const BuildCache::Entry* entry = cache.find(job.where);
        // An equal hash is not enough: if someone deletes a pack file, its source has to run
        // again. An entry without outputs is judged by its hash alone.
        bool bFresh = entry && entry->hash == job.hash &&
                      std::all_of(entry->outputs.begin(), entry->outputs.end(), [&](const std::string& p) { return fs::exists(out.fullPath(p), ec); });
        if (bFresh) {
            for (const std::string& path : entry->outputs) out.claim(path, job.where);
        } else {
            // Pointers into `jobs` hold from here on because the vector no longer grows.
            pending.push_back(&job);
        }
    }
    // hardware_concurrency() may return 0 when the count is unknown, which the clamp raises to 1.
    // A machine with 16 cores gets 8 workers; an explicit `threads` is not capped.
    int workers = threads > 0 ? threads : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::atomic<std::size_t> next{0};
    auto work = [&]() {
        // The atomic counter hands each index to exactly one worker, so a slow job does not hold
        // up the others.
        for (std::size_t i = next++; i < pending.size(); i = next++) pending[i]->run();
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too. With 8 workers and 3 pending
    // jobs, two threads are started and the caller is the third.
    for (int i = 1; i < workers && static_cast<std::size_t>(i) < pending.size(); ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    // A source that failed gets hash 0 so that the next run tries it again; it keeps the files
    // it wrote before, so they are still cleaned up once it writes others.
    BuildCache nextCache;
    for (const Job& job : jobs) {
        std::vector<std::string> outputs = out.claimedBy(job.where);
        if (!m_report.failedFor(job.where)) {
            nextCache.set(job.where, {job.hash, outputs});
            continue;
        }
        if (const BuildCache::Entry* old = cache.find(job.where)) {
            for (const std::string& path : old->outputs) {
                if (std::find(outputs.begin(), outputs.end(), path) == outputs.end()) outputs.push_back(path);
            }
        }
        nextCache.set(job.where, {0, outputs});
    }
    if (m_report.failed()) {
        // Nothing is cleaned up after a failed run, so the files of sources removed meanwhile
        // stay on record for the next one to delete.
        for (const auto& [where, entry] : cache.entries()) {
            if (!nextCache.find(where)) nextCache.set(where, entry);
        }
    }
    if (!m_report.failed()) {
        // Files that no source writes any more would otherwise linger in the pack for ever.
        std::set<std::string> claimed = out.claimed();
        for (const auto& [where, entry] : cache.entries()) {
            for (const std::string& path : entry.outputs) {
                // If a sheet wrote a.png and b.png last time and now claims only a.png, b.png is
                // removed, unless another source claims it. The old paths come from a text file on
                // disk, so each is tested before anything is deleted.
                if (!claimed.count(path) && PackWriter::isSafePackPath(path)) fs::remove(out.fullPath(path), ec);
            }
        }
    }
    // Saved after a failed run as well, so the sources that did succeed are not built again next
    // time.
    nextCache.save(cacheFile);
    m_report.note("built " + std::to_string(pending.size()) + " of " + std::to_string(jobs.size()) + " sources into " + outDir);
    if (m_report.failed()) {
        return false;
    }
    // What no single source can see (a frame name two sheets share, a sheet in files/ whose
    // texture is missing) is caught by sweeping the finished pack, so the build fails at once
    // rather than at the next test run.
    return PackChecker(m_report).check(outDir);
}

} // namespace assetgen
