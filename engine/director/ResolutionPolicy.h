// How a design resolution is fitted to the screen.
#pragma once

namespace engine {

enum class ResolutionPolicy {
    // The visible width is the design width; the height follows the screen's aspect ratio.
    FixedWidth,
    // The visible height is the design height; the width follows the screen's aspect ratio.
    FixedHeight,
    // The whole design area stays visible on every shape: fixed width on a screen narrower than
    // the design, fixed height on a wider one. The extra width or height shows more of the
    // scene around the design area, which sits in the middle (Director::getDesignArea).
    Expand,
};

} // namespace engine
