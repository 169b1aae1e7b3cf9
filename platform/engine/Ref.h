#pragma once
// Reference-counted engine objects.
//
// Ownership model: an object starts with one reference. `create()` factories hand that reference to the
// autorelease pool, which drops it at the end of the current frame; whoever wants the object to live
// longer (a parent node, an action, a RefPtr) retains it. Weak handles empty themselves when the object
// is destroyed. All of this is main-thread only.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace eng {

class Ref;
class Node;

namespace detail {
struct WeakBlock {
    Ref* object = nullptr;
};
} // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands the caller's reference to the current autorelease pool.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Shared block that weak handles watch; made on first use.
    const std::shared_ptr<detail::WeakBlock>& weakBlock() const;

protected:
    Ref();

private:
    friend class Scheduler;
    friend class EventDispatcher;
    unsigned refCount_ = 1;
    bool scheduled_ = false; // the scheduler knows this object as a target
    bool listened_ = false;  // the event dispatcher holds listeners that follow this node
    mutable std::shared_ptr<detail::WeakBlock> weak_;
};

// Owning smart pointer over the intrusive count.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator!=(const RefPtr& o) const { return p_ != o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    bool operator!=(const T* o) const { return p_ != o; }

private:
    T* p_ = nullptr;
};

// Non-owning handle that reads as null once the object is gone.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) { reset(p); }
    void reset(T* p = nullptr) {
        if (p) block_ = p->weakBlock(); else block_.reset();
    }
    T* get() const { return block_ && block_->object ? static_cast<T*>(block_->object) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }
    // True when this handle was given an object, even if that object is gone now.
    bool wasSet() const { return block_ != nullptr; }

private:
    std::shared_ptr<detail::WeakBlock> block_;
};

// Objects whose last reference the pool drops when it is cleared.
class AutoreleasePool {
public:
    AutoreleasePool();  // pushes itself as the current pool
    ~AutoreleasePool(); // clears and pops
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

    // The innermost pool; a process-wide one is always there.
    static AutoreleasePool* current();

private:
    struct Root {};
    explicit AutoreleasePool(Root);
    std::vector<Ref*> objects_;
    bool clearing_ = false;
};

// Engine-wide helper for two-phase factories: construct, init(), autorelease.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* p = new (std::nothrow) T();
    if (p && p->init(std::forward<Args>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Member-function callbacks: a target object and one of its methods.
using SEL_SCHEDULE = void (Ref::*)(float);
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncND = void (Ref::*)(Node*, void*);
using SEL_CallFuncO = void (Ref::*)(Ref*);
using SEL_MenuHandler = void (Ref::*)(Ref*);

} // namespace eng

// `static T* create()` for a class with `bool init()`.
// Expands inside the class, so private or protected constructors work.
#define ENG_CREATE_FUNC(T)                   \
    static T* create() {                     \
        T* p_ = new (std::nothrow) T();      \
        if (p_ && p_->init()) {              \
            p_->autorelease();               \
            return p_;                       \
        }                                    \
        delete p_;                           \
        return nullptr;                      \
    }

#define schedule_selector(_SELECTOR) static_cast<::eng::SEL_SCHEDULE>(&_SELECTOR)
#define callfunc_selector(_SELECTOR) static_cast<::eng::SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<::eng::SEL_CallFuncN>(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) static_cast<::eng::SEL_CallFuncND>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<::eng::SEL_CallFuncO>(&_SELECTOR)
#define menu_selector(_SELECTOR) static_cast<::eng::SEL_MenuHandler>(&_SELECTOR)
