// How a design resolution is fitted to the screen.
#pragma once

namespace engine {

enum class ResolutionPolicy {
    // The visible width is the design width; the height follows the screen's aspect ratio.
    FixedWidth,
    // The visible height is the design height; the width follows the screen's aspect ratio.
    FixedHeight,
};

} // namespace engine
