// The bodies of the stb libraries, in one file built without our warning set (they are not ours).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
// Decoding runs off the main thread on the desktop; stb's vertical-flip switch is global state
// we never touch, and its failure reason is kept per thread.
#define STBI_THREAD_LOCAL thread_local
#define STB_TRUETYPE_IMPLEMENTATION
#include "backends/web/StbLibraries.h"
