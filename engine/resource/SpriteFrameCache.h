// SpriteFrameCache: the named frames of every loaded sprite sheet (property-list sheets).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Engine;

class SpriteFrameCache {
public:
    // One frame as a sheet describes it.
    struct SheetFrame {
        std::string name;
        Rect rect;           // in the texture, pixels, y down; the size is the frame's upright size
        bool rotated = false;
        Vec2 offset;         // trimmed centre minus untrimmed centre, y up
        Size sourceSize;     // untrimmed size
    };
    struct Sheet {
        std::vector<SheetFrame> frames;
        std::string textureFileName;  // from the metadata, "" when absent
        Size size;                    // from the metadata, 0 x 0 when absent
    };

    explicit SpriteFrameCache(Engine& engine);
    static SpriteFrameCache& getInstance();

    // Reads a sheet's bytes. Frames with unreadable fields are skipped; anything wrong gives one
    // log line for the whole sheet. Returns false (and an empty sheet) when the root is not a
    // sheet at all. No engine needed: the fuzz target calls it directly.
    static bool parseSheet(std::string_view bytes, std::string_view nameForLog, Sheet& out);
    // "{{x,y},{w,h}}", "{x,y}", "{w,h}": false for anything else, or non-finite numbers.
    static bool parseRect(std::string_view text, Rect& out);
    static bool parseVec2(std::string_view text, Vec2& out);
    static bool parseSize(std::string_view text, Size& out);

    // Loads the sheet with the texture its metadata names (next to the sheet), or failing that
    // the sheet's own name with .png. A sheet already loaded is not read again. False and a log
    // line when the sheet or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // A sheet already read (the loading screen reads on its own schedule).
    bool addSpriteFramesWithData(std::string_view bytes, const std::string& plist, Texture* texture);
    // A sheet already parsed (by background work) under the name `plist`.
    bool addSpriteFramesWithSheet(const Sheet& sheet, const std::string& plist, Texture* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Drops only the frames that sheet added (a frame name another sheet has since taken stays).
    void removeSpriteFramesFromFile(const std::string& plist);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr (no crash, no log) when missing.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Drops the frames nothing else holds.
    void removeUnusedSpriteFrames();
    size_t getSpriteFrameCount() const { return m_frames.size(); }

private:
    std::string sheetKey(const std::string& plist) const;
    bool addParsedSheet(const Sheet& sheet, const std::string& plist, Texture* texture);

    std::map<std::string, RefPtr<SpriteFrame>, std::less<>> m_frames;
    std::map<std::string, std::vector<std::string>> m_sheets;  // sheet key -> frame names it added
    // frame name -> the sheet that added it last ("" for frames added one by one), so removing
    // a sheet spares the names another sheet has taken since
    std::map<std::string, std::string, std::less<>> m_owners;
};

} // namespace engine
