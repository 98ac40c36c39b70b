#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
    assert(m_refCount > 0 && "released more often than retained");
    if (--m_refCount == 0) delete this;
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
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* object : objects) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

AutoreleasePool::~AutoreleasePool() { clear(); }

} // namespace engine
