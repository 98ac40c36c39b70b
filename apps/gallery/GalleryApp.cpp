/*
 * Runs the gallery at sixty frames a second and opens on the page chosen at construction.
 * createFirstScene can also be called without an instance, so the resolution and music are set
 * there and not in the launch method. Drawing and sound stop together in the background and resume
 * together.
 */
#include "GalleryApp.h"

#include "Gallery.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"

namespace gravok::gallery {

bool GalleryApp::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::getInstance();
    director.setAnimationInterval(1.0 / 60.0);
    director.runWithScene(createFirstScene(m_first));
    return true;
}

engine::Scene* GalleryApp::createFirstScene(Page page) {
    engine::Director& director = engine::Director::getInstance();
    // Set before getVisibleSize is read below, so that the size handed to the scene is taken under
    // this resolution.
    director.setDesignResolution({Gallery::DESIGN_WIDTH, Gallery::DESIGN_HEIGHT},
                                 engine::ResolutionPolicy::FixedWidth);
    // The title loop, so that a person trying the desktop build hears the sound path too.
    engine::Audio::getInstance().setBackgroundMusicVolume(0.5f);
    engine::Audio::getInstance().playBackgroundMusic("Audio/title.ogg", true);
    const engine::Size visible = director.getVisibleSize();
    return page == Page::Widgets ? Gallery::createWidgetScene(visible) : Gallery::createScene(visible);
}

void GalleryApp::applicationDidEnterBackground() {
    // Each call here has its counterpart in applicationWillEnterForeground; keep the two lists
    // matched.
    engine::Director::getInstance().stopAnimation();
    engine::Audio::getInstance().pauseBackgroundMusic();
    engine::Audio::getInstance().pauseAllEffects();
}

void GalleryApp::applicationWillEnterForeground() {
    engine::Director::getInstance().startAnimation();
    engine::Audio::getInstance().resumeBackgroundMusic();
    engine::Audio::getInstance().resumeAllEffects();
}

} // namespace gravok::gallery
