// Intrusive reference counting for everything that lives in the scene graph, and the
// per-frame autorelease pool that keeps freshly created objects alive until someone owns them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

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
    uint32_t m_refCount = 1;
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
