#include "platform/engine/Ref.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Scheduler.h"

namespace eng {

Ref::Ref() = default;

Ref::~Ref() {
    if (weak_) weak_->object = nullptr;
    if (scheduled_) Scheduler::getInstance()->onTargetDestroyed(this);
}

void Ref::retain() { ++refCount_; }

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current()->addObject(this);
    return this;
}

const std::shared_ptr<detail::WeakBlock>& Ref::weakBlock() const {
    if (!weak_) {
        weak_ = std::make_shared<detail::WeakBlock>();
        weak_->object = const_cast<Ref*>(this);
    }
    return weak_;
}

namespace {
// Kept reachable for the whole process (never destroyed) so nothing left in it counts as a leak.
std::vector<AutoreleasePool*>& poolStack() {
    static auto* stack = new std::vector<AutoreleasePool*>();
    return *stack;
}
} // namespace

AutoreleasePool::AutoreleasePool(Root) {}

AutoreleasePool::AutoreleasePool() {
    current(); // make sure the process-wide pool sits below
    poolStack().push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    auto& s = poolStack();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

AutoreleasePool* AutoreleasePool::current() {
    auto& s = poolStack();
    if (s.empty()) s.push_back(new AutoreleasePool(Root{}));
    return s.back();
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void AutoreleasePool::clear() {
    // Releasing may destroy objects whose destructors autorelease more; loop until quiet.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        clearing_ = true;
        for (Ref* r : batch) r->release();
        clearing_ = false;
    }
}

} // namespace eng
