// PauseLayer: the pause dialog over the battle: resume, quit and restart.
#pragma once

#include "engine/node/ColorLayer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class ImageView;
class Layer;
} // namespace engine

// Created once per battle and kept by the battle scene while it is off screen; the dashboard's
// pause puts it on the scene with the director paused, and every way out resumes the director.
class PauseLayer : public engine::ColorLayer {
public:
    static constexpr const char* LAYOUT_FILE = "PauseLayer/PauseLayer_1.ExportJson";
    static constexpr const char* TITLE_FRAME_CN = "pause_cn.png";
    static constexpr const char* GATLING_SOUND = "Audio/hero/gatling.ogg";
    // Half the dialog's size: the layout is centred on the screen by its lower-left corner.
    static constexpr float HALF_WIDTH = 331.f;
    static constexpr float HALF_HEIGHT = 172.f;
    static constexpr float LIFT = 50.f;

    static PauseLayer* create();
    bool init() override;

    void resumeButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void quitButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void restartButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    // Both quit and restart go back to the main menu; neither pays anything or replays the stage.
    void quitOrRestart();

    engine::Button* m_ptrResumeButton = nullptr;
    engine::Button* m_ptrQuitButton = nullptr;
    engine::Button* m_ptrRestartButton = nullptr;
    engine::ImageView* m_ptrPauseImage = nullptr;

    PauseLayer() = default;
};
