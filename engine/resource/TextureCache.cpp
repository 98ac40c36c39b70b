#include "engine/resource/TextureCache.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/backend/ImageDecoder.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/resource/Files.h"

namespace engine {

// The one decoding thread. Results travel to the main thread through the director's queue; the
// posted call holds only a weak reference, so a result that arrives after the cache is gone
// is dropped instead of touching freed memory.
struct TextureCache::Worker {
    struct Job {
        std::string key;   // full path
        std::string name;  // as requested, a hint for the decoder
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;
    TextureCache* owner = nullptr;  // main thread only; cleared when the cache goes away
    ImageDecoder* decoder = nullptr;
    Files* files = nullptr;
    Director* director = nullptr;

    void run(std::weak_ptr<Worker> self) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Image image;
            bool decoded = false;
            if (const auto bytes = files->getDataFromFile(job.key))
                decoded = decoder->decode(*bytes, job.name, image) && image.valid();
            director->runOnMainThread([self, key = std::move(job.key), decoded, image = std::move(image)] {
                if (const auto worker = self.lock(); worker && worker->owner) worker->owner->finishAsync(key, decoded, image);
            });
        }
    }
};

TextureCache::TextureCache(Engine& engine) : m_engine(engine) {
    // Created here, on the main thread, so the worker never creates a service; created before
    // the cache, so both outlive it.
    Files::getInstance();
    Director::getInstance();
}

TextureCache::~TextureCache() {
    if (m_worker) {
        {
            std::lock_guard lock(m_worker->mutex);
            m_worker->stopping = true;
            m_worker->jobs.clear();
        }
        m_worker->wake.notify_all();
        if (m_worker->thread.joinable()) m_worker->thread.join();
        m_worker->owner = nullptr;
    }
}

TextureCache& TextureCache::getInstance() { return Engine::get().service<TextureCache>(); }

std::string TextureCache::keyFor(const std::string& name) const { return Files::getInstance().fullPathForFilename(name); }

Texture* TextureCache::addImage(const std::string& name) {
    const std::string key = keyFor(name);
    if (key.empty()) {
        logWarning("texture " + name + ": file not found");
        return nullptr;
    }
    if (const auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    const auto bytes = Files::getInstance().getDataFromFile(key);
    Image image;
    if (!bytes || !m_engine.imageDecoder().decode(*bytes, name, image) || !image.valid()) {
        logWarning("texture " + name + ": cannot be decoded");
        return nullptr;
    }
    return addImage(image, key);
}

Texture* TextureCache::addImage(const Image& image, const std::string& key) {
    Texture* texture = Texture::createWithImage(image, key);
    if (texture) m_textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    Director& director = Director::getInstance();
    const std::string key = keyFor(name);
    if (key.empty()) {
        logWarning("texture " + name + ": file not found");
        director.runOnMainThread([callback = std::move(callback)] {
            if (callback) callback(nullptr);
        });
        return;
    }
    if (const auto it = m_textures.find(key); it != m_textures.end()) {
        // Answered on the next step like a decode, so callers see one order of events.
        director.runOnMainThread([texture = it->second, callback = std::move(callback)] {
            if (callback) callback(texture.get());
        });
        return;
    }
    auto& waiting = m_waiting[key];
    waiting.push_back(std::move(callback));
    if (waiting.size() > 1) return;  // already on its way

    if (!m_worker) {
        m_worker = std::make_shared<Worker>();
        m_worker->owner = this;
        m_worker->decoder = &m_engine.imageDecoder();
        m_worker->files = &Files::getInstance();
        m_worker->director = &director;
        m_worker->thread = std::thread(&Worker::run, m_worker.get(), std::weak_ptr<Worker>(m_worker));
    }
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->jobs.push_back({key, name});
    }
    m_worker->wake.notify_one();
}

void TextureCache::finishAsync(const std::string& key, bool decoded, const Image& image) {
    const auto waiting = m_waiting.find(key);
    if (waiting == m_waiting.end()) return;
    std::vector<Callback> callbacks = std::move(waiting->second);
    m_waiting.erase(waiting);

    // A synchronous load may have got there first.
    RefPtr<Texture> texture = getTextureForKey(key);
    if (!texture) {
        if (decoded)
            texture = addImage(image, key);
        else
            logWarning("texture " + key + ": cannot be decoded");
    }
    for (Callback& callback : callbacks)
        if (callback) callback(texture.get());
}

size_t TextureCache::getPendingCount() const {
    size_t count = 0;
    for (const auto& [key, callbacks] : m_waiting) count += callbacks.size();
    return count;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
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
        if (it->second->getReferenceCount() == 1)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() { m_textures.clear(); }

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
