// TextureCache: loads pictures into textures once, synchronously or on one worker thread, and
// keeps them by full path.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

class Engine;

class TextureCache {
public:
    using Callback = std::function<void(Texture*)>;

    explicit TextureCache(Engine& engine);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    static TextureCache& getInstance();

    // Main thread. The cached texture, or a freshly decoded one; nullptr and one log line when
    // the file is missing or cannot be decoded.
    Texture* addImage(const std::string& name);
    // Main thread. Decodes on the worker thread and calls `callback` on the main thread (through
    // the director's main-thread queue) with the texture, or nullptr when the file is missing or
    // undecodable. A name already cached or already on its way is not decoded again; every
    // callback fires, in the order of the requests. The texture is kept by the cache, so the
    // callback need not retain it to use it at once.
    void addImageAsync(const std::string& name, Callback callback);
    // Keeps `image` as the texture of `key` (replacing an older one): pictures made at run time.
    Texture* addImage(const Image& image, const std::string& key);

    // By asset name or full path; nullptr when not loaded.
    Texture* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& name);
    // Drops the textures nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return m_textures.size(); }
    // Requests handed to the worker whose callbacks have not run yet.
    size_t getPendingCount() const;

    // The asset name of a picture that `ownerFile` (a sheet, a font) names relative to its own
    // folder, with "." and ".." folded; "" when the result would leave the asset roots or the
    // name is absolute, since pack files must not reach outside the pack.
    static std::string resolveRelativeName(const std::string& ownerFile, const std::string& name);

private:
    struct Worker;
    std::string keyFor(const std::string& name) const;
    // Main thread: turns a finished decode into a texture and runs its callbacks.
    void finishAsync(const std::string& key, bool decoded, const Image& image);

    Engine& m_engine;
    std::map<std::string, RefPtr<Texture>> m_textures;
    std::map<std::string, std::vector<Callback>> m_waiting;  // key -> callbacks of pending loads
    std::shared_ptr<Worker> m_worker;
};

} // namespace engine
