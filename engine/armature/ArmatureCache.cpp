/*
 * Loads armature files and their sprite sheets, either within the call or through the task runner,
 * and remembers the results in two maps: path to armature name, and name to shared data. The
 * background route runs from reading the file to keep(), loadSheets(), sheetLoaded() once per
 * missing sheet, and finally arrive(), which counts the request into the current batch. Worker
 * jobs only read and parse into objects they share with their completion; the maps and counters
 * are touched in the completions, after checking that the cache still lives.
 */
#include "engine/armature/ArmatureCache.h"

#include "engine/app/Engine.h"
#include "engine/armature/ArmatureReader.h"
#include "engine/backend/TaskRunner.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"

namespace engine {

namespace {

// Sheets are named relative to the armature file's folder, and must stay inside the pack like
// every other name a file gives; those that do not are left out (logged).
std::vector<SheetData> sheetsOf(const std::string& armaturePath, const ArmatureData& data) {
    std::vector<SheetData> sheets;
    for (const SheetData& written : data.sheets) {
        SheetData sheet{TextureCache::resolveRelativeName(armaturePath, written.plist),
                        TextureCache::resolveRelativeName(armaturePath, written.image)};
        if (sheet.plist.empty() || sheet.image.empty()) {
            // The name comes from the file, so the log takes at most its first 64 characters.
            logWarning("armature file " + armaturePath + ": sheet '" + written.plist.substr(0, 64) +
                       "' lies outside the pack; skipped");
            continue;
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace

ArmatureCache::ArmatureCache(Engine& engine) : m_engine(engine) {}

ArmatureCache::~ArmatureCache() = default;

ArmatureCache& ArmatureCache::getInstance() { return Engine::get().service<ArmatureCache>(); }

// Cuts at the first dot, not the last, so "a/daiji.v2.json" gives "daiji". A leading dot does not
// count: ".daiji" stays whole instead of becoming an empty name.
std::string ArmatureCache::nameFromPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::shared_ptr<ArmatureData> ArmatureCache::readFile(Files& files, const std::string& path) {
    const std::optional<std::string> text = files.getStringFromFile(path);
    if (!text) {
        logWarning("armature file " + path + " is missing");
        return nullptr;
    }
    return ArmatureReader::read(*text, path, nameFromPath(path));
}

void ArmatureCache::keep(const std::string& path, std::shared_ptr<const ArmatureData> data) {
    m_fileToName[path] = data->name;
    m_data[data->name] = std::move(data);
}

// Null also when the path is remembered but its data is gone, as after removeArmatureFile on
// another path that gave the same name. Both loaders then read the file again.
std::shared_ptr<const ArmatureData> ArmatureCache::loadedFrom(const std::string& path) const {
    const auto known = m_fileToName.find(path);
    return known == m_fileToName.end() ? nullptr : getArmatureData(known->second);
}

bool ArmatureCache::addArmatureFile(const std::string& path) {
    std::shared_ptr<const ArmatureData> data = loadedFrom(path);
    if (!data) {
        FrameTrace::Scope scope("armature", path);
        data = readFile(Files::getInstance(), path);
        // Nothing is kept for a failed read, so the next call for this path tries the file again.
        if (!data) return false;
        keep(path, data);
    }
    // Sheets are added again when someone unloaded them since (the sprite-frame cache skips
    // the ones it still has), so a file asked for again always comes with its frames. Both
    // paths take the same image, so they give the same frames.
    for (const SheetData& sheet : sheetsOf(path, *data))
        SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet.plist, sheet.image);
    return true;
}

// One sheet of a request: its frames parsed in the background, its picture from the texture
// cache; whichever of the two arrives last adds the frames.
struct ArmatureCache::SheetLoad {
    SheetData files;
    SpriteFrameCache::Sheet parsed;
    bool readable = false;
    RefPtr<Texture> texture;
    int waiting = 2;
};

AsyncRequest ArmatureCache::addArmatureFileAsync(const std::string& path, ProgressCallback callback) {
    auto request = std::make_shared<Request>();
    request->path = path;
    request->callback = std::move(callback);
    request->handle = AsyncRequest::start();
    // Counted before any work is posted, so an arrival of an earlier request already sees this one
    // in its batch.
    ++m_batchRequested;
    std::weak_ptr<int> alive = m_alive;
    TaskRunner& tasks = m_engine.taskRunner();
    if (std::shared_ptr<const ArmatureData> data = loadedFrom(path)) {
        // Its sheets may have been unloaded since; they are looked at when it is delivered.
        tasks.post({}, [this, alive, request, data] {
            // The captured data stays valid here even if the cache forgot it between the request
            // and this delivery.
            if (alive.lock()) loadSheets(request, *data);
        });
        return request->handle;
    }
    // The slot both halves share: the job writes it, the completion reads it afterwards.
    auto read = std::make_shared<std::shared_ptr<ArmatureData>>();
    Files* files = &Files::getInstance();
    tasks.post([files, path, read] { *read = readFile(*files, path); },
               [this, alive, request, read] {
                   if (!alive.lock()) return;
                   if (!*read) {
                       // A failed file must still be counted, or its batch would never reach 1.
                       arrive(request);
                       return;
                   }
                   // The data is usable at once; the request arrives when the last of its sheets has.
                   keep(request->path, *read);
                   loadSheets(request, **read);
               });
    return request->handle;
}

// Gathers the missing sheets before starting any, because sheetsPending must hold the full count
// before the first one can finish. With two missing it goes 2, 1, 0, and the request arrives at 0.
void ArmatureCache::loadSheets(const std::shared_ptr<Request>& request, const ArmatureData& data) {
    std::vector<std::shared_ptr<SheetLoad>> missing;
    for (SheetData& sheet : sheetsOf(request->path, data)) {
        if (SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded(sheet.plist)) continue;
        auto load = std::make_shared<SheetLoad>();
        load->files = std::move(sheet);
        missing.push_back(std::move(load));
    }
    if (missing.empty()) {
        arrive(request);
        return;
    }
    request->sheetsPending = static_cast<int>(missing.size());
    std::weak_ptr<int> alive = m_alive;
    Files* files = &Files::getInstance();
    for (const auto& load : missing) {
        TextureCache::getInstance().addImageAsync(load->files.image, [this, alive, request, load](Texture* texture) {
            if (!alive.lock()) return;
            load->texture = texture;
            // Picture and frames may finish in either order: waiting goes from 2 to 1 to 0, and
            // whichever completion reaches 0 passes the sheet on. The reference in load->texture
            // holds the picture until then.
            if (--load->waiting == 0) sheetLoaded(request, *load);
        });
        m_engine.taskRunner().post(
            [files, load] {
                const std::optional<std::string> bytes = files->getStringFromFile(load->files.plist);
                // A plist that could not be read leaves readable false without being parsed.
                load->readable = bytes && SpriteFrameCache::parseSheet(*bytes, load->files.plist, load->parsed);
            },
            [this, alive, request, load] {
                if (alive.lock() && --load->waiting == 0) sheetLoaded(request, *load);
            });
    }
}

// A failed sheet is logged but still counted down, so the request arrives with the sheets that did
// load. If both halves failed, only the image is reported.
void ArmatureCache::sheetLoaded(const std::shared_ptr<Request>& request, const SheetLoad& sheet) {
    if (!sheet.texture)
        logWarning("armature file " + request->path + ": sheet image " + sheet.files.image + " did not load");
    else if (!sheet.readable)
        logWarning("armature file " + request->path + ": sheet " + sheet.files.plist + " did not load");
    else
        SpriteFrameCache::getInstance().addSpriteFramesWithSheet(sheet.parsed, sheet.files.plist, sheet.texture.get());
    if (--request->sheetsPending == 0) arrive(request);
}

// With three requests the callbacks get 1/3, 2/3 and 1. Requests that join midway enlarge the
// batch, so the share can drop: after 2 of 3, three more make the next arrival 3/6.
void ArmatureCache::arrive(const std::shared_ptr<Request>& request) {
    ++m_batchArrived;
    float progress = static_cast<float>(m_batchArrived) / static_cast<float>(m_batchRequested);
    if (m_batchArrived >= m_batchRequested) {
        // The batch is complete: report exactly 1 and let the next request start a new batch.
        progress = 1.f;
        // Reset before the callback runs, so a request made inside that callback already belongs
        // to the new batch.
        m_batchArrived = m_batchRequested = 0;
    } else if (progress >= 1.f) {
        // Reached only through float rounding: 16777216 and 16777217 convert to the same float,
        // which would report 1 with a request still outstanding.
        progress = 0.999f;
    }
    // answer() is asked first, so it is called even for a request without a callback.
    if (request->handle.answer() && request->callback) request->callback(progress);
}

std::shared_ptr<const ArmatureData> ArmatureCache::getArmatureData(const std::string& name) const {
    auto it = m_data.find(name);
    return it == m_data.end() ? nullptr : it->second;
}

// Records no path. A path already mapped to this name will get the new data from loadedFrom().
void ArmatureCache::addArmatureData(std::shared_ptr<const ArmatureData> data) {
    if (!data) return;
    m_data[data->name] = std::move(data);
}

void ArmatureCache::removeArmatureFile(const std::string& path) {
    auto it = m_fileToName.find(path);
    if (it == m_fileToName.end()) return;
    // Uses the name held by the path entry, so the data has to go before that entry is erased.
    m_data.erase(it->second);
    m_fileToName.erase(it);
}

void ArmatureCache::removeArmatureData(const std::string& name) {
    m_data.erase(name);
    // The map is keyed by path and several paths may share a name, so all entries are scanned;
    // erase() returns the next valid iterator.
    for (auto it = m_fileToName.begin(); it != m_fileToName.end();)
        it = it->second == name ? m_fileToName.erase(it) : std::next(it);
}

// Leaves the batch counters alone, since requests under way still count themselves in. A file
// whose read completes later is kept again.
void ArmatureCache::removeAll() {
    m_data.clear();
    m_fileToName.clear();
}

} // namespace engine
