// assetgen: builds the asset pack from assets/ (default) or sweeps a built pack (--check).
#include "AssetBuilder.h"
#include "PackChecker.h"
#include "Report.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Exit code 2 marks a wrong command line, apart from 1 for a failed build or check.
int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --src ASSET_SOURCES --out PACK_DIR [--jobs N]\n"
                 "       assetgen --check PACK_DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string source, out, check;
    int jobs = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves `i` past it. An option at the end of the line has no
        // value, so it falls through to the usage text.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string number;
        if ((arg == "--src" && value(source)) || (arg == "--out" && value(out)) || (arg == "--check" && value(check))) {
            continue;
        }
        if (arg == "--jobs" && value(number)) {
            // Text that is not a number gives 0, the same as leaving the option out.
            jobs = std::atoi(number.c_str());
            continue;
        }
        return usage();
    }
    assetgen::Report report;
    // A check takes precedence: `--src` and `--out` are then ignored.
    if (!check.empty()) {
        return assetgen::PackChecker(report).check(check) ? 0 : 1;
    }
    if (source.empty() || out.empty()) {
        return usage();
    }
    return assetgen::AssetBuilder(report).run(source, out, jobs) ? 0 : 1;
}
