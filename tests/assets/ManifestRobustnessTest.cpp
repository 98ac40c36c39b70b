// Every field of a manifest given a value of the wrong kind: the build reports it or copes, and
// never crashes, hangs or writes outside the pack.
#include "AssetTestSupport.h"
#include "PackWriter.h"
#include "SheetBuilder.h"
#include "SoundBuilder.h"
#include "TextRenderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace assetgen::test {
namespace {

// A valid manifest meant to use as many fields as possible. The sweep can only damage what is
// written here, so a new field of the picture manifests is covered once it is added to this text.
// The sizes stay small because the whole manifest is built again for each damaged value.
const char* PICTURES = R"({
  "sheets": [ { "plist": "S/s.plist", "texture": "S/s.png", "padding": 2, "powerOfTwo": false, "frames": [
      { "name": "a_%d.png", "sequence": [1, 2], "size": [24, 20], "source": [30, 24], "offset": [1, -1], "step": [1, 0],
        "vars": { "c": ["#ff0000", "#00ff00"] },
        "draw": [ { "shape": "rect", "at": [1, 1], "size": [20, 16], "radius": 3, "fill": "{c}", "outline": "#000", "outlineWidth": 2, "opacity": 0.5 },
                  { "shape": "ellipse", "center": [12, 10], "radius": [6, 4], "gradient": { "colors": ["#fff", "#000"], "direction": "radial" } },
                  { "shape": "polygon", "points": [[0, 0], [10, 0], [5, 8]], "fill": "#123456" },
                  { "shape": "line", "from": [0, 0], "to": [20, 10], "width": 2, "color": "#abc" },
                  { "shape": "text", "text": "{i}", "at": [12, 10], "size": 10, "color": "#fff", "outline": "#000", "outlineWidth": 1, "font": "latin", "maxWidth": 20 } ],
        "caption": { "text": "A", "size": 9 } },
      { "name": "t.png", "size": [16, 16], "trim": true, "draw": [ { "shape": "circle", "center": [8, 8], "radius": 3, "fill": "#fff" } ] } ] } ],
  "pictures": [ { "path": "P/p.jpg", "size": [16, 16], "quality": 80, "draw": [ { "shape": "gradient", "gradient": { "colors": ["#fff", "#000"] } } ] } ],
  "digits": [ { "path": "D/d.png", "cell": [10, 12], "chars": "0123", "font": "latin", "fontSize": 10, "color": "#fff", "outline": "#000", "outlineWidth": 1 } ],
  "bmfonts": [ { "fnt": "F/f.fnt", "texture": "F/f.png", "font": "latin", "size": 12, "chars": "AB", "color": "#fff", "outline": "#000", "outlineWidth": 1, "padding": 1 } ]
})";

// Short and at a low sample rate for the same reason: 0.05 s at 8000 samples a second is 400
// samples.
const char* SOUNDS = R"({ "sounds": [
  { "path": "A/e.ogg", "length": 0.05, "sampleRate": 8000, "quality": 0.1, "peak": 0.5,
    "voices": [ { "wave": "square", "freq": 440, "to": 220, "start": 0, "length": 0.05, "attack": 0.01, "decay": 0.01, "sustain": 0.5, "release": 0.01, "gain": 0.5, "duty": 0.3, "lowpass": 1000 } ] },
  { "path": "A/m.ogg", "tempo": 240, "sampleRate": 8000, "tracks": [ { "wave": "noise", "beats": 0.5, "gain": 0.4, "notes": "x . C4 -" } ] } ] })";

// Leaves of the manifest, as JSON pointers.
void collectLeaves(const nlohmann::json& node, const std::string& pointer, std::vector<std::string>& out) {
    // Keys go into the pointer as they are, which works as long as none contains "/" or "~"; JSON
    // pointers need those escaped.
    if (node.is_object()) {
        for (const auto& [key, child] : node.items()) collectLeaves(child, pointer + "/" + key, out);
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) collectLeaves(node[i], pointer + "/" + std::to_string(i), out);
    }
    // Objects and arrays are listed too, after their children, so whole blocks also get replaced.
    // {"a": [1]} gives "/a/0" and then "/a". Only the root, whose pointer is empty, is left out.
    if (!pointer.empty()) out.push_back(pointer);
}

// Builds the manifest once for every pair of pointer and wrong value, each time from a fresh copy
// with a single change. It returns void because ASSERT_TRUE needs that.
void sweep(const char* manifest, const std::function<void(const nlohmann::json&, PackWriter&, TextRenderer&, Report&)>& build) {
    const nlohmann::json original = nlohmann::json::parse(manifest);
    std::vector<std::string> leaves;
    collectLeaves(original, "", leaves);
    // Wrong kinds as well as wrong amounts: 1e9 is there for sizes and counts that would otherwise
    // be allocated or looped over.
    const nlohmann::json wrongs[] = {nullptr, "x", nlohmann::json::array(), nlohmann::json::object(), -1, 1e9, 0.5};
    // Shared by all cases, so the font is loaded only once.
    TextRenderer text;
    std::string error;
    ASSERT_TRUE(text.addFont("latin", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error)) << error;
    ScratchAssets scratch;
    // Counts damaged builds that failed. With seven wrong values for each pointer, more than three
    // in seven must be noticed on average: 10 pointers make 70 cases, of which at least 31 have to
    // fail.
    int reported = 0;
    for (const std::string& leaf : leaves) {
        for (const nlohmann::json& wrong : wrongs) {
            nlohmann::json damaged = original;
            damaged[nlohmann::json::json_pointer(leaf)] = wrong;
            // The report and the writer are new for each case, so a failure or a claimed path
            // belongs to this damage alone.
            Report report;
            report.setQuiet(true);
            PackWriter out(scratch.pack().string(), report);
            build(damaged, out, text, report);
            reported += report.failed() ? 1 : 0;
            // Checked whether or not the build failed, since a reported fault doesn't excuse a
            // path outside the pack.
            for (const std::string& path : out.claimed()) {
                EXPECT_TRUE(PackWriter::isSafePackPath(path)) << leaf << " = " << wrong.dump();
            }
        }
    }
    // Most damage must be noticed; a few wrong values are legal (0.5 for an opacity, say).
    EXPECT_GT(reported, static_cast<int>(leaves.size()) * 3);
}

TEST(ManifestRobustness, PictureManifestFieldsOfTheWrongKind) {
    sweep(PICTURES, [](const nlohmann::json& m, PackWriter& out, TextRenderer& text, Report& report) {
        // The manifest is handed over in memory; no file of this name is written to the scratch
        // folder.
        SheetBuilder(out, text, report).build(m, "sheets/robust.json");
    });
}

TEST(ManifestRobustness, SoundManifestFieldsOfTheWrongKind) {
    // Sounds draw no text, so the renderer that sweep passes is left unnamed.
    sweep(SOUNDS, [](const nlohmann::json& m, PackWriter& out, TextRenderer&, Report& report) {
        SoundBuilder(out, report).build(m, "sounds/robust.json");
    });
}

} // namespace
} // namespace assetgen::test
