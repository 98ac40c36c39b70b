// TextureCache: loads pictures into textures once, synchronously or through the backend's task
// runner, and keeps them by full path.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AsyncRequest.h"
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
    // Main thread. Reads and decodes through the task runner and calls `callback` on the main
    // thread, at the runner's delivery in a later step, with the texture, or nullptr when the
    // file is missing or undecodable. A name already cached or already on its way is not
    // decoded again; every callback fires, in the order of the requests, unless its request is
    // cancelled. The texture is kept by the cache, so the callback need not retain it to use it
    // at once. Headless, the answer comes on the next step, every run alike.
    AsyncRequest addImageAsync(const std::string& name, Callback callback);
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
    // Requests on their way whose callbacks have not run yet (cancelled ones not counted).
    size_t getPendingCount() const;

    // The asset name of a picture that `ownerFile` (a sheet, a font) names relative to its own
    // folder, with "." and ".." folded; "" when the result would leave the asset roots or the
    // name is absolute, since pack files must not reach outside the pack.
    static std::string resolveRelativeName(const std::string& ownerFile, const std::string& name);

private:
    struct Waiter {
        AsyncRequest request;
        Callback callback;
    };
    std::string keyFor(const std::string& name) const;
    // Main thread: turns a finished decode into a texture and runs its callbacks.
    void finishAsync(const std::string& key, bool decoded, const Image& image);
    // The callback on the next delivery, with what `texture` holds then.
    AsyncRequest answerLater(RefPtr<Texture> texture, Callback callback);

    Engine& m_engine;
    std::map<std::string, RefPtr<Texture>> m_textures;
    std::map<std::string, std::vector<Waiter>> m_waiting;  // key -> callbacks of pending loads
    // Results delivered after the cache is gone check this first.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace engine
