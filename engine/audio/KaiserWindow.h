// KaiserWindow: the window both of the audio filters (resampling, true-peak interpolation) are cut with.
#pragma once

#include <cmath>

namespace engine {

// The Kaiser window at r (-1..1 across the filter, 0 outside) for shape `beta`: larger beta,
// deeper stop band, wider transition.
inline double kaiserWindow(double r, double beta) {
    // The zeroth-order modified Bessel function by its series, which converges fast here.
    auto besselI0 = [](double x) {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 50; ++k) {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
            if (term < 1e-14 * sum) break;
        }
        return sum;
    };
    if (!(std::abs(r) < 1.0)) return 0.0;
    return besselI0(beta * std::sqrt(1.0 - r * r)) / besselI0(beta);
}

} // namespace engine
