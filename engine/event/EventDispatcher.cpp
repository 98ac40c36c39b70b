/*
 * Delivers touches, keys and app events to registered listeners. For a touch down or a key,
 * orderedListeners() ranks the candidates front to back by how the running scene draws them, and
 * the dispatch loop calls them until one swallows the event. A touch that was taken is kept in
 * m_touches with its takers, and its moves and its end go to those without a new search. Callbacks
 * may remove listeners or dispatch again, so the loops walk copies and check m_registered before
 * each call.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {
namespace {

// Appends the nodes of `root` that carry listeners, in drawing order (the order Node::visit
// uses), skipping invisible subtrees.
void collectInDrawOrder(Node* node, const std::vector<const Node*>& wanted, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children with a negative z order are drawn behind their parent. Stopping at the first other
    // child relies on the children being sorted by z order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectInDrawOrder(children[i], wanted, out);
    // The binary search needs the wanted nodes sorted by address, as orderedListeners() leaves
    // them.
    if (std::binary_search(wanted.begin(), wanted.end(), node)) out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawOrder(children[i], wanted, out);
}

} // namespace

EventDispatcher::EventDispatcher(Engine& engine) : m_engine(engine) {}

EventDispatcher::~EventDispatcher() { removeAllListeners(); }

EventDispatcher& EventDispatcher::getInstance() { return Engine::get().service<EventDispatcher>(); }

TouchListener* TouchListener::create() { return createAutoreleased<TouchListener>(); }

KeyListener* KeyListener::create() { return createAutoreleased<KeyListener>(); }

LifecycleListener* LifecycleListener::create(std::function<void(AppEvent)> callback) {
    return createAutoreleased<LifecycleListener>(std::move(callback));
}

LifecycleListener* LifecycleListener::onScreenResized(Node* owner, std::function<void()> relayout) {
    if (!owner || !relayout) return nullptr;
    LifecycleListener* listener = create([relayout = std::move(relayout)](AppEvent event) {
        if (event == AppEvent::ScreenResized) relayout();
    });
    // The listener comes from create() autoreleased; registering it is what keeps it alive.
    // dispatchAppEvent() does not look at the node, so relayout also runs while the owner is
    // hidden or paused.
    EventDispatcher::getInstance().addListener(listener, owner);
    return listener;
}

void EventDispatcher::addListener(EventListener* listener, Node* node) {
    if (!listener) return;
    // The registered flag and the node are stored in the listener itself, so it can serve one
    // registration at a time.
    if (listener->m_registered) {
        logWarning("EventDispatcher::addListener: the listener is already registered; ignored");
        return;
    }
    // Touches are offered in drawing order, in which a listener without a node has no place.
    if (listener->getKind() == EventListener::Kind::Touch && !node) {
        logWarning("EventDispatcher::addListener: a touch listener needs a node; ignored");
        return;
    }
    listener->m_registered = true;
    listener->m_node = node;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener || !listener->m_registered) return;
    // A dispatch loop under way may still hold this listener in its copy; the cleared flag makes
    // it skip the call.
    listener->m_registered = false;
    listener->m_node = nullptr;
    // Also taken off the touches in progress, so registering it again does not bring it back into
    // a touch it had taken before.
    for (auto& touch : m_touches)
        std::erase_if(touch.takers, [listener](const auto& taker) { return taker.get() == listener; });
    // Dispatch loops walk copies, so erasing here is safe even from inside a callback.
    std::erase_if(m_listeners, [listener](const auto& l) { return l.get() == listener; });
}

void EventDispatcher::removeListenersForNode(const Node* node) {
    if (!node) return;
    // Collected first because removeListener() erases from m_listeners, which would upset the loop
    // over it.
    std::vector<EventListener*> doomed;
    for (const auto& l : m_listeners)
        if (l->m_node == node) doomed.push_back(l.get());
    for (EventListener* l : doomed) removeListener(l);
}

void EventDispatcher::removeAllListeners() {
    // Touches in progress are forgotten without a cancel callback.
    m_touches.clear();
    for (auto& l : m_listeners) {
        l->m_registered = false;
        l->m_node = nullptr;
    }
    m_listeners.clear();
}

// Climbs from the node to its root: everything on the way must be visible and the root must be the
// running scene, so a node taken out of the tree fails. Of the pause states, the node's own is the
// one tested.
bool EventDispatcher::isNodeReachable(const Node* node, const Scene* runningScene) {
    if (!node || !runningScene || node->isPaused()) return false;
    const Node* n = node;
    for (; n->getParent(); n = n->getParent())
        if (!n->isVisible()) return false;
    return n == runningScene && n->isVisible();
}

EventDispatcher::ScratchUse::ScratchUse(const EventDispatcher& owner) : m_owner(owner) {
    // A callback may dispatch another event while the outer loop is still walking its list, so
    // each nesting level gets its own scratch: the outer one index 0, the nested one index 1.
    // Growing the vector does not move the scratches, which sit behind pointers.
    if (owner.m_scratchInUse == owner.m_scratch.size()) owner.m_scratch.push_back(std::make_unique<Scratch>());
    m_scratch = owner.m_scratch[owner.m_scratchInUse++].get();
}

EventDispatcher::ScratchUse::~ScratchUse() {
    // Lets go of the listeners but keeps the capacity for the next event.
    m_scratch->listeners.clear();
    --m_owner.m_scratchInUse;
}

// Fills the list with enabled listeners of one kind. If a node P has children A at z -1 and B at z
// 1, they are drawn A, P, B and their listeners are asked in the order B, P, A.
void EventDispatcher::orderedListeners(EventListener::Kind kind, Scratch& into) const {
    std::vector<RefPtr<EventListener>>& result = into.listeners;
    std::vector<const Node*>& wanted = into.wanted;
    result.clear();
    wanted.clear();
    for (const auto& l : m_listeners)
        if (l->getKind() == kind && l->isEnabled() && l->m_node) wanted.push_back(l->m_node);
    std::sort(wanted.begin(), wanted.end());
    // A node with several listeners must appear once.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    Scene* running = runningScene();
    if (!wanted.empty() && running) {
        std::vector<Node*>& nodes = into.nodes;
        nodes.clear();
        collectInDrawOrder(running, wanted, nodes);
        // Front to back: the node drawn last comes first; a node's own listeners keep the order
        // in which they were registered.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if ((*it)->isPaused()) continue;
            for (const auto& l : m_listeners)
                if (l->m_node == *it && l->getKind() == kind && l->isEnabled()) result.push_back(l);
        }
    }
    // Listeners without a node come after all those with one, so a key swallowed in the scene does
    // not reach them.
    if (kind != EventListener::Kind::Touch)
        for (const auto& l : m_listeners)
            if (l->getKind() == kind && l->isEnabled() && !l->m_node) result.push_back(l);
}

Scene* EventDispatcher::runningScene() const {
    return m_engine.hasService<Director>() ? Director::getInstance().getRunningScene() : nullptr;
}

// The pointer leads into m_touches and holds only until that vector changes.
EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int id) {
    for (auto& touch : m_touches)
        if (touch.touch.getId() == id) return &touch;
    return nullptr;
}

bool EventDispatcher::isTouchActive(int id) const {
    return std::any_of(m_touches.begin(), m_touches.end(), [id](const auto& t) { return t.touch.getId() == id; });
}

bool EventDispatcher::dispatchTouchDown(int id, const Vec2& location) {
    // A second down for the same finger means its end was lost: the old one is cancelled.
    if (findTouch(id)) dispatchTouchCancel(id);
    // Refuses new touches alone; one taken before the slide began still gets its moves and its
    // end.
    if (m_engine.hasService<Director>() && Director::getInstance().isInTransition()) return false;

    ActiveTouch active{Touch(id, location), {}};
    const Scene* running = runningScene();
    const ScratchUse scratch(*this);
    orderedListeners(EventListener::Kind::Touch, *scratch);
    for (const auto& l : (*scratch).listeners) {
        auto* listener = static_cast<TouchListener*>(l.get());
        // An earlier callback may have removed, disabled, hidden or taken away its node.
        if (!listener->isRegistered() || !listener->isEnabled() || !listener->onTouchDown) continue;
        if (!isNodeReachable(listener->getNode(), running)) continue;
        if (!listener->onTouchDown(active.touch)) continue;
        // A listener that removed itself in its own callback must not be recorded: this touch is
        // not in m_touches yet, so removeListener() could not strip it from the takers.
        if (!listener->isRegistered()) continue;
        active.takers.emplace_back(listener);
        // Reached only by a listener that took the touch; one that declines lets it through to
        // those behind, whatever its swallow setting.
        if (listener->isSwallowTouches()) break;
    }
    if (active.takers.empty()) return false;
    m_touches.push_back(std::move(active));
    return true;
}

void EventDispatcher::dispatchTouchMove(int id, const Vec2& location) {
    ActiveTouch* active = findTouch(id);
    if (!active) return;
    active->touch.moveTo(location);
    // Copied because a callback may end this touch or begin another, either of which can
    // invalidate the pointer into m_touches.
    const Touch touch = active->touch;
    // A copy: callbacks may end the touch or remove listeners.
    const ScratchUse scratch(*this);
    auto& takers = (*scratch).listeners;
    takers.assign(active->takers.begin(), active->takers.end());
    for (const auto& taker : takers) {
        auto* listener = static_cast<TouchListener*>(taker.get());
        if (listener->isRegistered() && listener->isEnabled() && listener->onTouchMove) listener->onTouchMove(touch);
    }
}

void EventDispatcher::endTouch(int id, const Vec2* location, bool cancelled) {
    auto it = std::find_if(m_touches.begin(), m_touches.end(), [id](const auto& t) { return t.touch.getId() == id; });
    if (it == m_touches.end()) return;
    // Taken out of m_touches before the callbacks, so a nested end for the same id finds nothing
    // and the touch ends once. A cancel brings no location and reports the last known one.
    ActiveTouch active = std::move(*it);
    m_touches.erase(it);
    if (location) active.touch.moveTo(*location);
    for (const auto& listener : active.takers) {
        if (!listener->isRegistered() || !listener->isEnabled()) continue;
        auto& callback = cancelled ? listener->onTouchCancel : listener->onTouchUp;
        if (callback) callback(active.touch);
    }
}

void EventDispatcher::dispatchTouchUp(int id, const Vec2& location) { endTouch(id, &location, false); }

void EventDispatcher::dispatchTouchCancel(int id) { endTouch(id, nullptr, true); }

void EventDispatcher::dispatchKeyDown(KeyCode key) {
    const Scene* running = runningScene();
    const ScratchUse scratch(*this);
    orderedListeners(EventListener::Kind::Key, *scratch);
    for (const auto& l : (*scratch).listeners) {
        auto* listener = static_cast<KeyListener*>(l.get());
        if (!listener->isRegistered() || !listener->isEnabled() || !listener->onKeyDown) continue;
        if (listener->getNode() && !isNodeReachable(listener->getNode(), running)) continue;
        listener->onKeyDown(key);
        // A listener without onKeyDown was skipped above, so it does not swallow the key.
        if (listener->isSwallowKeys()) break;
    }
}

// Nothing remembers who got the key down. The order is worked out afresh, so if the scene changed
// in between, a listener may see an up without its down.
void EventDispatcher::dispatchKeyUp(KeyCode key) {
    const Scene* running = runningScene();
    const ScratchUse scratch(*this);
    orderedListeners(EventListener::Kind::Key, *scratch);
    for (const auto& l : (*scratch).listeners) {
        auto* listener = static_cast<KeyListener*>(l.get());
        if (!listener->isRegistered() || !listener->isEnabled() || !listener->onKeyUp) continue;
        if (listener->getNode() && !isNodeReachable(listener->getNode(), running)) continue;
        listener->onKeyUp(key);
        if (listener->isSwallowKeys()) break;
    }
}

void EventDispatcher::dispatchAppEvent(AppEvent event) {
    // Walks a copy in registration order, so a listener added by a callback first hears the next
    // event.
    const auto listeners = m_listeners;
    for (const auto& l : listeners) {
        if (l->getKind() != EventListener::Kind::Lifecycle) continue;
        auto* listener = static_cast<LifecycleListener*>(l.get());
        if (listener->isRegistered() && listener->isEnabled() && listener->onEvent) listener->onEvent(event);
    }
    // No frame may follow (the system is free to kill a background app): what the app and the
    // listeners asked to keep is written now rather than at the end of the next step.
    if (event == AppEvent::Background && m_engine.hasService<KeyValueStore>())
        m_engine.service<KeyValueStore>().commitIfRequested();
}

} // namespace engine
