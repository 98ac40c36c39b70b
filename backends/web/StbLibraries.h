// The stb headers the browser build decodes with (Debian's libstb-dev), declarations only; their
// bodies are compiled once, in StbLibraries.cpp.
#pragma once

#include <stb/stb_image.h>
#include <stb/stb_truetype.h>
