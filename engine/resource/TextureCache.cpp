/*
 * Turns picture files into textures and keeps them in a map keyed by full path, so different names
 * for one file share a texture. A synchronous load reads and decodes on the spot. An asynchronous
 * load files its callback under the key in m_waiting, has the task runner read and decode, and
 * builds the texture when the delivery reaches finishAsync. Both routes store their result through
 * the addImage overload that takes a decoded image.
 */
#include "engine/resource/TextureCache.h"

#include "engine/app/Engine.h"
#include "engine/backend/ImageDecoder.h"
#include "engine/backend/TaskRunner.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/resource/Files.h"

namespace engine {

TextureCache::TextureCache(Engine& engine) : m_engine(engine) {
    // Created here, on the main thread, so background work never creates a service.
    Files::getInstance();
    Director::getInstance();
}

// Destroying m_alive is what lets a delivery still queued in the runner see that the cache is gone
// and skip finishAsync.
TextureCache::~TextureCache() = default;

TextureCache& TextureCache::getInstance() { return Engine::get().service<TextureCache>(); }

std::string TextureCache::keyFor(const std::string& name) const { return Files::getInstance().fullPathForFilename(name); }

Texture* TextureCache::addImage(const std::string& name) {
    const std::string key = keyFor(name);
    // An empty key means the file was not found. Nothing is remembered about the miss, so a later
    // call looks again.
    if (key.empty()) {
        logWarning("texture " + name + ": file not found");
        return nullptr;
    }
    if (const auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    // The frame report names what a frame waited for; a picture read here holds the frame.
    FrameTrace::Scope scope("decode", name);
    const auto bytes = Files::getInstance().getDataFromFile(key);
    Image image;
    if (!bytes || !m_engine.imageDecoder().decode(*bytes, name, image) || !image.valid()) {
        logWarning("texture " + name + ": cannot be decoded");
        return nullptr;
    }
    return addImage(image, key);
}

// If no texture can be made, an older one under the key stays in place and the caller gets
// nullptr.
Texture* TextureCache::addImage(const Image& image, const std::string& key) {
    Texture* texture = Texture::createWithImage(image, key);
    if (texture) m_textures[key] = texture;
    return texture;
}

AsyncRequest TextureCache::answerLater(RefPtr<Texture> texture, Callback callback) {
    AsyncRequest request = AsyncRequest::start();
    // The work part is empty and only the delivery matters. The captured RefPtr keeps the texture
    // alive until then, even if the cache drops it in between.
    m_engine.taskRunner().post({}, [request, texture, callback = std::move(callback)]() mutable {
        if (request.answer() && callback) callback(texture.get());
    });
    return request;
}

AsyncRequest TextureCache::addImageAsync(const std::string& name, Callback callback) {
    const std::string key = keyFor(name);
    if (key.empty()) {
        logWarning("texture " + name + ": file not found");
        return answerLater(nullptr, std::move(callback));
    }
    // Answered on a later step like a decode, so callers see one order of events.
    if (const auto it = m_textures.find(key); it != m_textures.end()) return answerLater(it->second, std::move(callback));

    AsyncRequest request = AsyncRequest::start();
    auto& waiting = m_waiting[key];
    waiting.push_back({request, std::move(callback)});
    if (waiting.size() > 1) return request;  // already on its way

    struct Result {
        Image image;
        bool decoded = false;
    };
    // Shared by both lambdas and outliving this call: the work fills it and the delivery reads it
    // afterwards.
    auto result = std::make_shared<Result>();
    // Looked up here so that the background work captures plain pointers and does not touch the
    // cache, which may be gone by then.
    Files* files = &Files::getInstance();
    ImageDecoder* decoder = &m_engine.imageDecoder();
    std::weak_ptr<int> alive = m_alive;
    m_engine.taskRunner().post(
        [files, decoder, key, name, result] {
            if (const auto bytes = files->getDataFromFile(key))
                result->decoded = decoder->decode(*bytes, name, result->image) && result->image.valid();
        },
        [this, alive, key, result] {
            if (alive.lock()) finishAsync(key, result->decoded, result->image);
        });
    return request;
}

void TextureCache::finishAsync(const std::string& key, bool decoded, const Image& image) {
    const auto waiting = m_waiting.find(key);
    if (waiting == m_waiting.end()) return;
    // The list is taken out and its entry erased before callbacks run, so a callback that asks for
    // the same key again does not grow the vector being walked.
    std::vector<Waiter> waiters = std::move(waiting->second);
    m_waiting.erase(waiting);

    // A synchronous load may have got there first.
    RefPtr<Texture> texture = getTextureForKey(key);
    // If a texture is already there, this decode's image is dropped and the waiters get the cached
    // one, even when the decode failed.
    if (!texture) {
        if (decoded)
            texture = addImage(image, key);
        else
            logWarning("texture " + key + ": cannot be decoded");
    }
    // The local RefPtr holds the texture through the loop, so a callback that removes it from the
    // cache does not leave later waiters with a dangling pointer.
    for (Waiter& waiter : waiters)
        if (waiter.request.answer() && waiter.callback) waiter.callback(texture.get());
}

size_t TextureCache::getPendingCount() const {
    size_t count = 0;
    // A cancelled waiter stays in its list until the decode is delivered, so the list sizes alone
    // would count too many.
    for (const auto& [key, waiters] : m_waiting)
        for (const Waiter& waiter : waiters) count += waiter.request.isPending() ? 1 : 0;
    return count;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    // The name is tried as it stands first, which finds full paths and the free-form keys of
    // run-time pictures without resolving a file.
    auto it = m_textures.find(name);
    if (it == m_textures.end()) {
        const std::string key = keyFor(name);
        if (!key.empty()) it = m_textures.find(key);
    }
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second.get() == texture) {
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    if (m_textures.erase(name) == 0) {
        const std::string key = keyFor(name);
        if (!key.empty()) m_textures.erase(key);
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

// Pending loads are left alone: a decode delivered later still puts its texture into the emptied
// map.
void TextureCache::removeAllTextures() { m_textures.clear(); }

// Joins the owner's folder and the name, then folds the parts on a stack. With owner "ui/a.plist",
// the name "../img/b.png" joins to "ui/../img/b.png"; ".." pops "ui" and the result is
// "img/b.png".
std::string TextureCache::resolveRelativeName(const std::string& ownerFile, const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return {};
    const auto slash = ownerFile.find_last_of('/');
    const std::string joined = (slash == std::string::npos ? std::string() : ownerFile.substr(0, slash + 1)) + name;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            // A ".." with nothing left to pop would climb above the root, so the whole name is
            // refused.
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& part : parts) resolved += (resolved.empty() ? "" : "/") + part;
    return resolved;
}

} // namespace engine
