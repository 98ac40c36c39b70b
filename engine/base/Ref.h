// Intrusive reference counting for everything that lives in the scene graph, the per-frame
// autorelease pool that keeps freshly created objects alive until someone owns them, and weak
// handles for back-pointers whose target may go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class WeakRef;

// What the weak handles of one object share: whether the object is still alive, and how many
// handles remain. The object frees it when it dies with no handle left, otherwise the last
// handle does.
struct WeakControl {
    bool alive = true;
    uint32_t handles = 0;

    // Drops one handle, freeing the control when it was the last one of a dead object. Out of
    // line on purpose: inlined into a function that lets go of two handles of one object, the
    // free in the first release reads to GCC's -Wuse-after-free as a free before the second
    // one's count, which it cannot know is still at least 1 there.
    static void dropHandle(WeakControl* control);
};

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++m_refCount; }
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Hands one reference to the current autorelease pool, which releases it at the end of the frame.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return m_refCount; }

protected:
    Ref() = default;

private:
    template <class T>
    friend class WeakRef;
    WeakControl* weakControl();
    // Weak handles read null from here on; called before the destructors run, so no handle
    // ever sees a half-destroyed object.
    void expireWeakHandles();

    uint32_t m_refCount = 1;
    WeakControl* m_weak = nullptr;  // made by the first weak handle
};

// Collects autoreleased objects; the director drains the pool at the end of every step.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void addObject(Ref* object) { m_objects.push_back(object); }
    // Releases every object added so far (objects added while draining wait for the next drain).
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }
    ~AutoreleasePool();

private:
    std::vector<Ref*> m_objects;
    std::vector<Ref*> m_releasingList;
    bool m_releasing = false;
};

// Owning smart pointer over an intrusively counted object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : m_ptr(object) { if (m_ptr) m_ptr->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    RefPtr(RefPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { if (m_ptr) m_ptr->release(); }

    RefPtr& operator=(RefPtr other) noexcept { std::swap(m_ptr, other.m_ptr); return *this; }
    void reset(T* object = nullptr) { *this = RefPtr(object); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const RefPtr& o) const { return m_ptr == o.m_ptr; }
    bool operator==(const T* o) const { return m_ptr == o; }

private:
    T* m_ptr = nullptr;
};

// A back-pointer that does not own: it reads null once its object is gone (released for the
// last time, or deleted). Owning pointers are RefPtr; a bomb's thrower, a laser's monster, an
// attacker list or a callback to an overlay that may close first hold a WeakRef. Main thread
// only, like the counts themselves. To use the object across a call that may release it,
// lock() it into a RefPtr.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* object) { attach(object); }
    WeakRef(const RefPtr<T>& object) { attach(object.get()); }
    WeakRef(const WeakRef& other) : m_ptr(other.m_ptr), m_control(other.m_control) {
        if (m_control) ++m_control->handles;
    }
    WeakRef(WeakRef&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr)), m_control(std::exchange(other.m_control, nullptr)) {}
    template <class U>
    WeakRef(const WeakRef<U>& other) : WeakRef(other.get()) {}
    ~WeakRef() { detach(); }

    WeakRef& operator=(WeakRef other) noexcept {
        std::swap(m_ptr, other.m_ptr);
        std::swap(m_control, other.m_control);
        return *this;
    }
    void reset() { *this = WeakRef(); }

    // The object, or null once it is gone.
    T* get() const { return m_control && m_control->alive ? m_ptr : nullptr; }
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    bool expired() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    // Handles compare by what they read now: two handles of dead objects are equal (both null).
    bool operator==(const WeakRef& other) const { return get() == other.get(); }
    bool operator==(const T* object) const { return get() == object; }

private:
    void attach(T* object) {
        if (!object) return;
        m_ptr = object;
        m_control = static_cast<Ref*>(object)->weakControl();
        ++m_control->handles;
    }
    void detach() {
        if (!m_control) return;
        WeakControl::dropHandle(m_control);
        m_control = nullptr;
        m_ptr = nullptr;
    }

    T* m_ptr = nullptr;
    WeakControl* m_control = nullptr;
};

// The usual shape of T::create(): allocate, init, hand to the pool; nullptr when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace engine
