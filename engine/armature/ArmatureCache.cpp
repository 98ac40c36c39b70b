#include "engine/armature/ArmatureCache.h"

#include "engine/app/Engine.h"
#include "engine/armature/ArmatureReader.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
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

std::string ArmatureCache::nameFromPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::shared_ptr<ArmatureData> ArmatureCache::readFile(const std::string& path) const {
    const std::optional<std::string> text = Files::getInstance().getStringFromFile(path);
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

std::shared_ptr<const ArmatureData> ArmatureCache::loadedFrom(const std::string& path) const {
    const auto known = m_fileToName.find(path);
    return known == m_fileToName.end() ? nullptr : getArmatureData(known->second);
}

bool ArmatureCache::addArmatureFile(const std::string& path) {
    std::shared_ptr<const ArmatureData> data = loadedFrom(path);
    if (!data) {
        data = readFile(path);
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

void ArmatureCache::addArmatureFileAsync(const std::string& path, ProgressCallback callback) {
    auto request = std::make_shared<Request>();
    request->path = path;
    request->callback = std::move(callback);
    ++m_batchRequested;
    std::weak_ptr<int> alive = m_alive;
    Director::getInstance().runOnMainThread([this, alive, request] {
        if (alive.lock()) startRequest(request);
    });
}

void ArmatureCache::startRequest(const std::shared_ptr<Request>& request) {
    std::shared_ptr<const ArmatureData> data = loadedFrom(request->path);
    if (!data) {
        data = readFile(request->path);
        if (!data) {
            arrive(request);
            return;
        }
        // The data is usable at once; the request arrives when the last of its sheets has.
        keep(request->path, data);
    }
    std::vector<SheetData> missing;
    for (SheetData& sheet : sheetsOf(request->path, *data))
        if (!SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded(sheet.plist)) missing.push_back(std::move(sheet));
    if (missing.empty()) {
        arrive(request);
        return;
    }
    request->sheetsPending = static_cast<int>(missing.size());
    std::weak_ptr<int> alive = m_alive;
    for (const SheetData& sheet : missing) {
        TextureCache::getInstance().addImageAsync(sheet.image, [this, alive, request, sheet](Texture* texture) {
            if (!alive.lock()) return;
            if (texture)
                SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet.plist, texture);
            else
                logWarning("armature file " + request->path + ": sheet image " + sheet.image + " did not load");
            if (--request->sheetsPending == 0) arrive(request);
        });
    }
}

void ArmatureCache::arrive(const std::shared_ptr<Request>& request) {
    ++m_batchArrived;
    float progress = static_cast<float>(m_batchArrived) / static_cast<float>(m_batchRequested);
    if (m_batchArrived >= m_batchRequested) {
        // The batch is complete: report exactly 1 and let the next request start a new batch.
        progress = 1.f;
        m_batchArrived = m_batchRequested = 0;
    } else if (progress >= 1.f) {
        progress = 0.999f;
    }
    if (request->callback) request->callback(progress);
}

std::shared_ptr<const ArmatureData> ArmatureCache::getArmatureData(const std::string& name) const {
    auto it = m_data.find(name);
    return it == m_data.end() ? nullptr : it->second;
}

void ArmatureCache::addArmatureData(std::shared_ptr<const ArmatureData> data) {
    if (!data) return;
    m_data[data->name] = std::move(data);
}

void ArmatureCache::removeArmatureFile(const std::string& path) {
    auto it = m_fileToName.find(path);
    if (it == m_fileToName.end()) return;
    m_data.erase(it->second);
    m_fileToName.erase(it);
}

void ArmatureCache::removeArmatureData(const std::string& name) {
    m_data.erase(name);
    for (auto it = m_fileToName.begin(); it != m_fileToName.end();)
        it = it->second == name ? m_fileToName.erase(it) : std::next(it);
}

void ArmatureCache::removeAll() {
    m_data.clear();
    m_fileToName.clear();
}

} // namespace engine
