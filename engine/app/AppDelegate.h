// What the engine calls on the application: launch and the background/foreground lifecycle.
#pragma once

namespace engine {

class AppDelegate {
public:
    virtual ~AppDelegate() = default;
    // Once, after the engine and its backends are up. Returns false to end the app.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background / came back. Must not block.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
