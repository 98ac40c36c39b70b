// LoadingBar: a picture shown from one side up to a percentage, by cropping its texture rect.
#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace engine {

class LoadingBar : public Widget {
public:
    // Left: the bar grows from the left edge; Right: from the right edge.
    enum class Direction { Left, Right };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& name, ImageSource source = ImageSource::File, float percent = 100.f);
    bool init() override;

    // The bar's size is the picture's.
    void loadTexture(const std::string& name, ImageSource source = ImageSource::File);
    // Clamped to 0..100 (a NaN reads as 0).
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    void setDirection(Direction direction);
    Direction getDirection() const { return m_direction; }
    // The width drawn now, in the bar's own units.
    float getDrawnWidth() const;
    const WidgetImage& getImage() const { return m_image; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    LoadingBar() = default;

private:
    void crop();
    WidgetImage m_image;
    float m_percent = 100.f;
    Direction m_direction = Direction::Left;
};

} // namespace engine
