// A picture known to the engine: its pixel size, and the device handle once uploaded.
#pragma once

#include <string>

#include "engine/backend/RenderDevice.h"
#include "engine/base/Ref.h"
#include "engine/math/Size.h"

namespace engine {

class Texture : public Ref {
public:
    // Uploads `image` through the current engine's render device (size only when it has no pixels).
    static Texture* createWithImage(const Image& image, const std::string& key);
    ~Texture() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    TextureHandle getHandle() const { return m_handle; }
    // The cache key (the full path for files), used to unload a sheet's texture.
    const std::string& getKey() const { return m_key; }

private:
    Texture() = default;
    int m_width = 0;
    int m_height = 0;
    TextureHandle m_handle = 0;
    std::string m_key;
};

} // namespace engine
