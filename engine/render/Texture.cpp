#include "engine/render/Texture.h"

#include "engine/app/Engine.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"

namespace engine {

Texture* Texture::createWithImage(const Image& image, const std::string& key) {
    if (!image.valid()) {
        logWarning("texture: image for '" + key + "' has no size");
        return nullptr;
    }
    auto* texture = new Texture();
    texture->m_width = image.width;
    texture->m_height = image.height;
    texture->m_key = key;
    FrameTrace::Scope upload("upload", key.empty() ? std::string_view("text") : std::string_view(key));
    if (FrameTrace::isOn()) upload.note(std::to_string(image.width) + "x" + std::to_string(image.height));
    // The device answers 0 for size-only images (headless); the texture still sizes its sprites.
    texture->m_handle = Engine::get().renderDevice().createTexture(image);
    texture->autorelease();
    return texture;
}

Texture::~Texture() {
    // A texture may outlive the engine inside a test's leftovers; the device is gone then.
    if (m_handle != 0)
        if (Engine* engine = Engine::current()) engine->renderDevice().destroyTexture(m_handle);
}

} // namespace engine
