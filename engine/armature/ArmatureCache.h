// ArmatureCache: the armature files loaded so far, with their sprite sheets, loaded now or in
// the background.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/base/AsyncRequest.h"

namespace engine {

class Engine;
class Files;

// Main thread only; background work goes through the engine's task runner.
class ArmatureCache {
public:
    // Gets the share of the current batch that has arrived; see addArmatureFileAsync.
    using ProgressCallback = std::function<void(float progress)>;

    explicit ArmatureCache(Engine& engine);
    ~ArmatureCache();
    static ArmatureCache& getInstance();

    // Reads the file, loads its sheets into the sprite-frame cache and keeps its data under
    // the armature's name. A file loaded before is not read again, but sheets unloaded since
    // are loaded again. False when the file is missing or no armature (logged).
    bool addArmatureFile(const std::string& path);

    // The same in the background, through the task runner (the file and its sheets are read
    // and parsed there, the sheets' pictures decoded by the texture cache). Requests made
    // before the batch completes form one batch: each arrival calls its own request's callback
    // on the main thread with the share of the batch that has arrived, so the last arrival
    // reports exactly 1.0 and only it does. A file that fails still arrives (logged), so a
    // batch always completes; so does a cancelled request, silently. Arrivals never happen
    // inside this call, even for a file already loaded. Headless, a file arrives two steps
    // after its request, every run alike.
    AsyncRequest addArmatureFileAsync(const std::string& path, ProgressCallback callback);

    // Null when nothing of that name is loaded.
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    bool hasArmatureData(const std::string& name) const { return getArmatureData(name) != nullptr; }
    // Keeps data made elsewhere (tests, tools) under its name; replaces one of the same name.
    void addArmatureData(std::shared_ptr<const ArmatureData> data);

    // Forgets the data loaded from that file (or of that armature name). Armatures already
    // created keep theirs; the sheets stay in the sprite-frame cache.
    void removeArmatureFile(const std::string& path);
    void removeArmatureData(const std::string& name);
    // Forgets everything loaded. Requests still on their way arrive and report as usual.
    void removeAll();

    // The name an armature file's data is kept under when the file does not name it:
    // "Hero/StandBy/daiji.ExportJson" -> "daiji".
    static std::string nameFromPath(const std::string& path);

private:
    struct Request {
        std::string path;
        ProgressCallback callback;
        AsyncRequest handle;
        int sheetsPending = 0;
    };
    struct SheetLoad;

    // Safe on any thread: touches nothing of the engine but `files`.
    static std::shared_ptr<ArmatureData> readFile(Files& files, const std::string& path);
    std::shared_ptr<const ArmatureData> loadedFrom(const std::string& path) const;
    void keep(const std::string& path, std::shared_ptr<const ArmatureData> data);
    void loadSheets(const std::shared_ptr<Request>& request, const ArmatureData& data);
    void sheetLoaded(const std::shared_ptr<Request>& request, const SheetLoad& sheet);
    void arrive(const std::shared_ptr<Request>& request);

    Engine& m_engine;
    std::map<std::string, std::shared_ptr<const ArmatureData>> m_data;  // by armature name
    std::map<std::string, std::string> m_fileToName;                   // path -> armature name
    int m_batchRequested = 0;
    int m_batchArrived = 0;
    // Callbacks queued on the director check this token so none outlives the cache.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace engine
