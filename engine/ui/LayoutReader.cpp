/*
 * Turns a JSON layout into a tree of widgets. createFromFile reads the bytes and hands them to
 * createFromData, which refuses text nested too deeply, text that is not a JSON object and a
 * layout without a root object. A Reader then adds the sprite sheets, if asked to, and builds the
 * tree from the root down: make the widget by type, set the fields of its type, set the common
 * fields, then build and add its children. Past the first checks a malformed field does not stop
 * the load; it is logged and reading goes on.
 */
#include "engine/ui/LayoutReader.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/base/FrameTrace.h"
#include "engine/base/JsonDepth.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Limits on numbers: far beyond any screen, near enough that arithmetic on them stays finite.
constexpr float MAX_COORD = 100000.f;
// Bounds scale factors and anchor points alike, on both sides of zero.
constexpr float MAX_SCALE = 1000.f;
// Bounds the item width, item height and character offset of a TextAtlas.
constexpr int MAX_GLYPH = 4096;

// A name that would read outside the pack: absolute, a ".." step, or a NUL.
bool leavesPack(const std::string& name) {
    // Must come first: front() on an empty string is undefined.
    if (name.empty()) return false;
    if (name.front() == '/' || name.front() == '\\' || name.find('\0') != std::string::npos) return true;
    // A drive prefix such as "C:" also leads out of the pack on Windows.
    if (name.size() > 1 && name[1] == ':') return true;
    size_t start = 0;
    // Compares whole steps, split at either slash: "ui/../a" gives "ui", then "..", and is
    // refused, while "a..b" is a single step and passes. After the last step 'end' is the name's
    // size, so 'start' becomes size + 1 and the loop ends; a trailing slash just gives one empty
    // step.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// One Reader serves one layout: the widget count and the logged-once flags run over the whole tree
// and are not reset.
class Reader {
public:
    Reader(std::string source) : m_source(std::move(source)) {}

    Widget* build(const Json& node, int depth);
    void loadSheets(const Json& sheets);

private:
    void warn(const std::string& widget, const std::string& what) const {
        logWarning("layout " + m_source + ": widget '" + widget + "': " + what);
    }

    // Each reader returns nothing (after one log line) for a present field of the wrong kind
    // or out of range, so the widget keeps its default.
    std::optional<float> number(const Json& o, const char* key, float lo, float hi) const;
    std::optional<Vec2> pair(const Json& o, const char* key, float lo, float hi) const;
    std::optional<bool> flag(const Json& o, const char* key) const;
    std::optional<std::string> text(const Json& o, const char* key) const;
    std::optional<Color3B> colour(const Json& o, const char* key) const;
    std::optional<Rect> rect(const Json& o, const char* key) const;
    // An image reference {"frame": name} or {"file": name}.
    bool image(const Json& o, const char* key, std::string& name, Widget::ImageSource& source) const;

    Widget* create(const std::string& type, const std::string& name) const;
    void applyPerType(Widget* widget, const Json& o) const;
    void applyCommon(Widget* widget, const Json& o) const;

    std::string m_source;
    mutable std::string m_current;  // the widget being read, for log lines
    // Widgets made so far, the root included; compared with MAX_WIDGETS before each child is
    // built.
    int m_count = 0;
    // The two flags keep a large tree from logging the same limit again for each parent that meets
    // it.
    bool m_depthLogged = false;
    bool m_countLogged = false;
};

// A missing key gives nothing without a log line, but a key present with null counts as the wrong
// kind and is logged. The range is checked in double before the cast, because converting a double
// beyond float's range is undefined.
std::optional<float> Reader::number(const Json& o, const char* key, float lo, float hi) const {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    if (!it->is_number()) {
        warn(m_current, std::string("'") + key + "' is not a number; ignored");
        return std::nullopt;
    }
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        warn(m_current, std::string("'") + key + "' out of range; ignored");
        return std::nullopt;
    }
    return static_cast<float>(v);
}

std::optional<Vec2> Reader::pair(const Json& o, const char* key, float lo, float hi) const {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        warn(m_current, std::string("'") + key + "' is not a pair of numbers; ignored");
        return std::nullopt;
    }
    const double x = (*it)[0].get<double>(), y = (*it)[1].get<double>();
    // Written as a negated "inside" test, so a NaN, which fails these comparisons, is refused too.
    // One bad half refuses the whole pair.
    if (!(x >= lo && x <= hi && y >= lo && y <= hi)) {
        warn(m_current, std::string("'") + key + "' out of range; ignored");
        return std::nullopt;
    }
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

std::optional<bool> Reader::flag(const Json& o, const char* key) const {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    if (!it->is_boolean()) {
        warn(m_current, std::string("'") + key + "' is not true or false; ignored");
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<std::string> Reader::text(const Json& o, const char* key) const {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    if (!it->is_string()) {
        warn(m_current, std::string("'") + key + "' is not a string; ignored");
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<Color3B> Reader::colour(const Json& o, const char* key) const {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    bool ok = it->is_array() && it->size() == 3;
    // 'ok' guards the loop, so elements are indexed only in an array of the right length, and the
    // first bad one ends it. Only integers count: [255, 0, 0] passes, [255.0, 0, 0] does not.
    for (size_t i = 0; ok && i < 3; ++i) {
        const Json& c = (*it)[i];
        ok = c.is_number_integer() && c.get<int64_t>() >= 0 && c.get<int64_t>() <= 255;
    }
    if (!ok) {
        warn(m_current, std::string("'") + key + "' is not [r, g, b] in 0..255; ignored");
        return std::nullopt;
    }
    return Color3B{static_cast<uint8_t>((*it)[0].get<int>()), static_cast<uint8_t>((*it)[1].get<int>()),
                   static_cast<uint8_t>((*it)[2].get<int>())};
}

std::optional<Rect> Reader::rect(const Json& o, const char* key) const {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    bool ok = it->is_array() && it->size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
        const Json& c = (*it)[i];
        // Position and size share the range 0 to MAX_COORD; one bad number refuses the whole
        // rectangle.
        ok = c.is_number() && c.get<double>() >= 0.0 && c.get<double>() <= MAX_COORD;
    }
    if (!ok) {
        warn(m_current, std::string("'") + key + "' is not [x, y, width, height]; ignored");
        return std::nullopt;
    }
    return Rect(static_cast<float>((*it)[0].get<double>()), static_cast<float>((*it)[1].get<double>()),
                static_cast<float>((*it)[2].get<double>()), static_cast<float>((*it)[3].get<double>()));
}

bool Reader::image(const Json& o, const char* key, std::string& name, Widget::ImageSource& source) const {
    auto it = o.find(key);
    if (it == o.end()) return false;
    const Json* value = nullptr;
    if (it->is_object()) {
        // "frame" is looked up first, so an object with both keys is read as a frame, and a
        // "frame" that is not a string does not fall back to "file".
        if (auto f = it->find("frame"); f != it->end()) {
            value = &*f;
            source = Widget::ImageSource::Frame;
        } else if (auto g = it->find("file"); g != it->end()) {
            value = &*g;
            source = Widget::ImageSource::File;
        }
    }
    // 'value' is still null when the field is not an object or has neither key, so those mistakes
    // and a name that is not a string share one log line.
    if (!value || !value->is_string()) {
        warn(m_current, std::string("'") + key + "' is not {\"frame\": name} or {\"file\": name}; ignored");
        return false;
    }
    name = value->get<std::string>();
    if (leavesPack(name)) {
        warn(m_current, std::string("'") + key + "' names a picture outside the pack; ignored");
        return false;
    }
    return true;
}

Widget* Reader::create(const std::string& type, const std::string& name) const {
    if (type == "Widget") return Widget::create();
    if (type == "Layout") return Layout::create();
    if (type == "ScrollPanel") return ScrollPanel::create();
    if (type == "Button") return Button::create();
    if (type == "ImageView") return ImageView::create();
    if (type == "Text") return Text::create();
    if (type == "TextBMFont") return TextBMFont::create();
    if (type == "TextAtlas") return TextAtlas::create();
    if (type == "LoadingBar") return LoadingBar::create();
    // Names match exactly, case included. An unknown type still yields a widget, so its common
    // fields and children are kept; the type is cut to 64 bytes to bound the log line.
    warn(name, "unknown type '" + type.substr(0, 64) + "'; made a plain widget");
    return Widget::create();
}

void Reader::applyPerType(Widget* widget, const Json& o) const {
    std::string name;
    Widget::ImageSource source = Widget::ImageSource::File;
    // These three are read whatever the type, so a malformed one is logged even on a widget that
    // has no use for it.
    const std::optional<Rect> caps = rect(o, "capInsets");
    const bool scale9 = flag(o, "scale9").value_or(false);
    const std::optional<Vec2> size = pair(o, "size", 0.f, MAX_COORD);

    // There is no return at the end of this block: a ScrollPanel is also a Layout and goes on to
    // the next one for its size and background.
    if (auto* panel = dynamic_cast<ScrollPanel*>(widget)) {
        if (auto d = text(o, "direction")) {
            // Words are matched exactly; any other word is logged and the panel keeps the
            // direction it was created with.
            if (*d == "vertical") panel->setDirection(ScrollPanel::Direction::Vertical);
            else if (*d == "horizontal") panel->setDirection(ScrollPanel::Direction::Horizontal);
            else if (*d == "both") panel->setDirection(ScrollPanel::Direction::Both);
            else warn(m_current, "'direction' is not vertical, horizontal or both; ignored");
        }
        if (auto b = flag(o, "bounce")) panel->setBounceEnabled(*b);
        if (auto b = flag(o, "inertia")) panel->setInertiaEnabled(*b);
    }
    if (auto* layout = dynamic_cast<Layout*>(widget)) {
        if (size) layout->setSize({size->x, size->y});
        // "backgroundOpacity" is read only together with a valid colour. Its fraction is dropped,
        // so 127.9 becomes 127.
        if (auto c = colour(o, "backgroundColor"))
            layout->setBackgroundColor(*c, static_cast<uint8_t>(number(o, "backgroundOpacity", 0.f, 255.f).value_or(255.f)));
        if (scale9) layout->setBackgroundImageScale9Enabled(true, caps.value_or(Rect()));
        if (image(o, "backgroundImage", name, source)) layout->setBackgroundImage(name, source);
        // A ScrollPanel reads "innerSize" here and not "clipping"; other layouts do the reverse.
        if (auto* panel = dynamic_cast<ScrollPanel*>(widget)) {
            if (auto inner = pair(o, "innerSize", 0.f, MAX_COORD)) panel->setInnerContainerSize({inner->x, inner->y});
        } else if (auto b = flag(o, "clipping")) {
            layout->setClippingEnabled(*b);
        }
        return;
    }
    if (auto* button = dynamic_cast<Button*>(widget)) {
        std::string normal, pressed, disabled;
        Widget::ImageSource sn = source, sp = source, sd = source;
        image(o, "normal", normal, sn);
        image(o, "pressed", pressed, sp);
        image(o, "disabled", disabled, sd);
        if (scale9) button->setScale9Enabled(true, caps.value_or(Rect()));
        button->loadTextureNormal(normal, sn);
        button->loadTexturePressed(pressed, sp);
        button->loadTextureDisabled(disabled, sd);
        // Read after the pictures are loaded, so a button that turns this off and gives no "size"
        // still has the size its normal picture gave it. It must also come before the size test
        // below, which asks for the setting.
        if (auto follows = flag(o, "sizeFollowsImage")) button->setSizeFollowsImage(*follows);
        // A button whose picture is missing keeps the size of the file, so it can still be hit.
        if (size && (!button->isSizeFollowingImage() || !button->getNormalImage())) button->setSize({size->x, size->y});
        if (auto font = text(o, "titleFont")) {
            if (leavesPack(*font)) warn(m_current, "'titleFont' names a font outside the pack; ignored");
            else button->setTitleFontName(*font);
        }
        if (auto fs = number(o, "titleFontSize", 1.f, 512.f)) button->setTitleFontSize(*fs);
        if (auto c = colour(o, "titleColor")) button->setTitleColor(*c);
        if (auto t = text(o, "title")) button->setTitleText(*t);
        return;
    }
    if (auto* view = dynamic_cast<ImageView*>(widget)) {
        if (scale9) view->setScale9Enabled(true, caps.value_or(Rect()));
        // A nine-slice keeps the size it has and stretches to it, so the size goes in before the
        // picture. A plain picture brings its own size, so the file's "size" is used only when no
        // picture is there after loading.
        if (size && scale9) view->setSize({size->x, size->y});
        if (image(o, "image", name, source)) view->loadTexture(name, source);
        if (size && view->getImage().empty()) view->setSize({size->x, size->y});
        return;
    }
    if (auto* label = dynamic_cast<Text*>(widget)) {
        if (auto font = text(o, "font")) {
            if (leavesPack(*font)) warn(m_current, "'font' names a font outside the pack; ignored");
            else label->setFontName(*font);
        }
        if (auto fs = number(o, "fontSize", 1.f, 512.f)) label->setFontSize(*fs);
        if (auto h = text(o, "hAlign")) {
            if (*h == "left") label->setTextHorizontalAlignment(TextHAlignment::Left);
            else if (*h == "center") label->setTextHorizontalAlignment(TextHAlignment::Center);
            else if (*h == "right") label->setTextHorizontalAlignment(TextHAlignment::Right);
            else warn(m_current, "'hAlign' is not left, center or right; ignored");
        }
        if (auto v = text(o, "vAlign")) {
            if (*v == "top") label->setTextVerticalAlignment(TextVAlignment::Top);
            else if (*v == "center") label->setTextVerticalAlignment(TextVAlignment::Center);
            else if (*v == "bottom") label->setTextVerticalAlignment(TextVAlignment::Bottom);
            else warn(m_current, "'vAlign' is not top, center or bottom; ignored");
        }
        // The box of a Text comes from "textArea"; a "size" field has no effect on it.
        if (auto area = pair(o, "textArea", 0.f, MAX_COORD)) label->setTextAreaSize({area->x, area->y});
        if (auto t = text(o, "text")) label->setText(*t);
        return;
    }
    if (auto* bm = dynamic_cast<TextBMFont*>(widget)) {
        if (auto t = text(o, "text")) bm->setText(*t);
        if (auto font = text(o, "font")) {
            if (leavesPack(*font)) warn(m_current, "'font' names a font outside the pack; ignored");
            else bm->setFntFile(*font);
        }
        return;
    }
    if (auto* atlas = dynamic_cast<TextAtlas*>(widget)) {
        if (auto offset = number(o, "charOffset", -MAX_GLYPH, MAX_GLYPH)) atlas->setCharOffset(*offset);
        const std::string value = text(o, "text").value_or("");
        const std::optional<std::string> map = text(o, "charMap");
        const std::optional<float> w = number(o, "itemWidth", 1.f, MAX_GLYPH);
        const std::optional<float> h = number(o, "itemHeight", 1.f, MAX_GLYPH);
        std::string start = text(o, "startChar").value_or("0");
        // size() counts bytes, so a character outside ASCII, which takes two or more bytes in
        // UTF-8, is refused as well.
        if (start.size() != 1) {
            warn(m_current, "'startChar' is not one character; '0' used");
            start = "0";
        }
        if (map && leavesPack(*map)) {
            warn(m_current, "'charMap' names a picture outside the pack; ignored");
        } else if (map && w && h) {
            // Both sizes are at least 1 here, so the casts, which drop the fraction (12.7 gives
            // 12), cannot produce 0.
            atlas->setProperty(value, *map, static_cast<int>(*w), static_cast<int>(*h), start[0]);
            return;
        } else {
            warn(m_current, "needs 'charMap', 'itemWidth' and 'itemHeight'; shown empty");
        }
        // Reached when the map is refused or a needed field is missing; the string is still handed
        // over, without a character map.
        atlas->setStringValue(value);
        return;
    }
    if (auto* bar = dynamic_cast<LoadingBar*>(widget)) {
        if (image(o, "image", name, source)) bar->loadTexture(name, source);
        if (auto d = text(o, "direction")) {
            if (*d == "left") bar->setDirection(LoadingBar::Direction::Left);
            else if (*d == "right") bar->setDirection(LoadingBar::Direction::Right);
            else warn(m_current, "'direction' is not left or right; ignored");
        }
        if (auto p = number(o, "percent", 0.f, 100.f)) bar->setPercent(*p);
        return;
    }
    // A plain widget (or one of an unknown type) takes the size it is given.
    if (size) widget->setSize({size->x, size->y});
}

void Reader::applyCommon(Widget* widget, const Json& o) const {
    if (auto v = pair(o, "anchor", -MAX_SCALE, MAX_SCALE)) widget->setAnchorPoint(*v);
    if (auto v = pair(o, "position", -MAX_COORD, MAX_COORD)) widget->setPosition(*v);
    if (auto v = pair(o, "follow", 0.f, 1.f)) widget->setParentFollow(*v);
    // One number scales both axes, a pair scales each: 2 or [2, -1]. A value of another kind goes
    // to pair(), which logs it; a missing key passes both branches silently.
    if (auto it = o.find("scale"); it != o.end() && it->is_number()) {
        if (auto s = number(o, "scale", -MAX_SCALE, MAX_SCALE)) widget->setScale(*s);
    } else if (auto s2 = pair(o, "scale", -MAX_SCALE, MAX_SCALE)) {
        widget->setScale(s2->x, s2->y);
    }
    if (auto r = number(o, "rotation", -36000.f, 36000.f)) widget->setRotation(*r);
    if (auto b = flag(o, "visible")) widget->setVisible(*b);
    if (auto it = o.find("tag"); it != o.end()) {
        // Read as an integer: tags such as 19870923 do not survive a float.
        if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX)
            widget->setTag(static_cast<int>(it->get<int64_t>()));
        else
            warn(m_current, "'tag' is not a 32-bit integer; ignored");
    }
    if (auto c = colour(o, "color")) widget->setColor(*c);
    // number() has already held the value to 0..255, so the cast to a byte cannot overflow; 127.5
    // becomes 127.
    if (auto a = number(o, "opacity", 0.f, 255.f)) widget->setOpacity(static_cast<uint8_t>(*a));
    if (auto b = flag(o, "touchEnabled")) widget->setTouchEnabled(*b);
    if (auto b = flag(o, "enabled")) widget->setEnabled(*b);
    if (auto b = flag(o, "bright")) widget->setBright(*b);
}

Widget* Reader::build(const Json& o, int depth) {
    // On a const Json, operator[] with a missing key is undefined, so contains() has to be asked
    // first.
    const std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "";
    // Names the widget in the field readers' log lines. Building a child overwrites it, so the
    // child loop below logs with the local 'name' instead.
    m_current = name;
    const std::string type = o.contains("type") && o["type"].is_string() ? o["type"].get<std::string>() : "";
    if (type.empty()) warn(name, "no 'type'; made a plain widget");
    Widget* widget = type.empty() ? Widget::create() : create(type, name);
    if (!widget) return nullptr;
    // Counted before the children are read, so the limit test in the nested calls already includes
    // this widget.
    ++m_count;
    widget->setName(name);
    applyPerType(widget, o);
    m_current = name;
    applyCommon(widget, o);

    auto children = o.find("children");
    if (children == o.end()) return widget;
    if (!children->is_array()) {
        warn(name, "'children' is not a list; ignored");
        return widget;
    }
    for (const Json& child : *children) {
        if (!child.is_object()) {
            warn(name, "a child is not an object; skipped");
            continue;
        }
        // The root is at depth 1. Siblings share one depth, so the first child that is too deep
        // ends the loop for the rest as well.
        if (depth + 1 > LayoutReader::MAX_WIDGET_DEPTH) {
            if (!m_depthLogged) warn(name, "children nested deeper than " + std::to_string(LayoutReader::MAX_WIDGET_DEPTH) + " levels dropped");
            m_depthLogged = true;
            break;
        }
        // The count spans the whole tree, so once the limit is met the loops of the enclosing
        // widgets also stop at their next object child.
        if (m_count >= LayoutReader::MAX_WIDGETS) {
            if (!m_countLogged) warn(name, "more than " + std::to_string(LayoutReader::MAX_WIDGETS) + " widgets; the rest dropped");
            m_countLogged = true;
            break;
        }
        // The child's subtree is complete before the child joins its parent. The depth test above
        // bounds this recursion.
        Widget* built = build(child, depth + 1);
        if (!built) continue;
        int z = 0;
        if (auto it = child.find("zOrder"); it != child.end()) {
            if (it->is_number_integer() && it->get<int64_t>() >= -1000000 && it->get<int64_t>() <= 1000000)
                z = it->get<int>();
            else
                warn(built->getName(), "'zOrder' is not an integer within a million; 0 used");
        }
        widget->addChild(built, z);
    }
    return widget;
}

// Entries are independent: a bad one is logged and skipped, the others are still added, and the
// widgets are built either way.
void Reader::loadSheets(const Json& sheets) {
    if (!sheets.is_array()) {
        logWarning("layout " + m_source + ": 'sheets' is not a list; ignored");
        return;
    }
    for (const Json& sheet : sheets) {
        if (!sheet.is_string()) {
            logWarning("layout " + m_source + ": a sheet name is not a string; skipped");
            continue;
        }
        const std::string plist = sheet.get<std::string>();
        if (leavesPack(plist)) {
            logWarning("layout " + m_source + ": sheet '" + plist.substr(0, 64) + "' is outside the pack; skipped");
            continue;
        }
        // The cache says itself when a sheet cannot be read.
        SpriteFrameCache::getInstance().addSpriteFramesWithFile(plist);
    }
}

} // namespace

Widget* LayoutReader::createFromFile(const std::string& file) {
    // Lives until the function returns, so it spans reading, parsing and building.
    FrameTrace::Scope scope("layout", file);
    const std::optional<std::string> bytes = Files::getInstance().getStringFromFile(file);
    if (!bytes) {
        logWarning("layout " + file + ": file not found");
        return nullptr;
    }
    return createFromData(*bytes, file, true);
}

Widget* LayoutReader::createFromData(std::string_view bytes, const std::string& sourceName, bool loadSheets) {
    // Measured on the raw text before the parser sees it; a depth of exactly MAX_JSON_NESTING is
    // still accepted. The widget tree has its own limit in build().
    if (jsonNestingDepth(bytes, MAX_JSON_NESTING) > MAX_JSON_NESTING) {
        logWarning("layout " + sourceName + ": nested deeper than " + std::to_string(MAX_JSON_NESTING) + " levels; refused");
        return nullptr;
    }
    // With exceptions off, a syntax error gives a discarded value instead of a throw, and the next
    // test catches it.
    const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        logWarning("layout " + sourceName + ": not a JSON object; refused");
        return nullptr;
    }
    auto root = json.find("root");
    if (root == json.end() || !root->is_object()) {
        logWarning("layout " + sourceName + ": no 'root' widget; refused");
        return nullptr;
    }
    Reader reader(sourceName);
    // Sheets go in before build(), so that pictures named by "frame" refer to sheets already
    // added. With 'loadSheets' false the list is passed over, and a malformed one is not logged.
    if (auto sheets = json.find("sheets"); sheets != json.end() && loadSheets) reader.loadSheets(*sheets);
    // Null comes back from here only when the root widget itself could not be made; a child that
    // fails is left out of the tree.
    return reader.build(*root, 1);
}

} // namespace engine
