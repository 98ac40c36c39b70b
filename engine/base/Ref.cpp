#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace engine {

void WeakControl::dropHandle(WeakControl* control) {
    if (--control->handles == 0 && !control->alive) delete control;
}

Ref::~Ref() { expireWeakHandles(); }

void Ref::release() {
    assert(m_refCount > 0 && "released more often than retained");
    if (--m_refCount == 0) {
        expireWeakHandles();
        delete this;
    }
}

WeakControl* Ref::weakControl() {
    // A handle taken while the object is being destroyed (from a destructor) is born dead and
    // belongs to itself.
    if (m_refCount == 0) return new WeakControl{false, 0};
    if (!m_weak) m_weak = new WeakControl();
    return m_weak;
}

void Ref::expireWeakHandles() {
    if (!m_weak) return;
    WeakControl* control = std::exchange(m_weak, nullptr);
    control->alive = false;
    if (control->handles == 0) delete control;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    // The engine runs all scene-graph work on one thread; each thread that touches the pool
    // gets its own so that a stray worker cannot corrupt the main thread's list.
    thread_local AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::clear() {
    if (m_releasing) {
        // A release that drains the pool again (a destructor that ends a frame) takes a list of
        // its own.
        std::vector<Ref*> objects;
        objects.swap(m_objects);
        for (Ref* object : objects) object->release();
        return;
    }
    // The two lists trade places every frame and keep their room, so a frame's autoreleases
    // reuse the memory of the last one's; what a release autoreleases goes to the other list.
    m_releasing = true;
    m_releasingList.swap(m_objects);
    for (Ref* object : m_releasingList) object->release();
    m_releasingList.clear();
    m_releasing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

AutoreleasePool::~AutoreleasePool() { clear(); }

} // namespace engine
