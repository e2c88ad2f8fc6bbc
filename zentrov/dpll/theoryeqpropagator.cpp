#include "zentrov/dpll/theoryeqpropagator.h"

#include <algorithm>

namespace zent {

TheoryEqPropagator::~TheoryEqPropagator() {
    for (const auto& queued : queue_) {
        if (queued.second) {
            queued.second->destroy();
        }
    }
}

void TheoryEqPropagator::unsubscribe(TheorySolver* solver) {
    auto it = std::find(subscribers_.begin(), subscribers_.end(), solver);
    if (it != subscribers_.end()) {
        subscribers_.erase(it);
    }
}

bool TheoryEqPropagator::propagate(TheorySolver* source, TheoryEq* eq) {
    if (held_ || !queue_.empty()) {
        queue_.emplace_back(source, eq->new_copy());
        return true;
    }
    // A subscriber may subscribe or propagate while it is told: the list is
    // read anew at every step.
    for (std::size_t i = 0; i < subscribers_.size(); ++i) {
        TheorySolver* s = subscribers_[i];
        if (s != source && !s->assume(eq)) {
            return false;
        }
    }
    return true;
}

bool TheoryEqPropagator::flush() {
    held_ = false;
    bool result = true;
    for (std::size_t k = 0; k < queue_.size(); ++k) {
        if (!queue_[k].second) {
            continue; // delivered by a flush that an exception ended
        }
        for (std::size_t i = 0; i < subscribers_.size(); ++i) {
            TheorySolver* s = subscribers_[i];
            // Read anew: a delivery may have grown the queue.
            if (s != queue_[k].first && !s->assume(queue_[k].second)) {
                result = false;
            }
        }
        TheoryEq* delivered = queue_[k].second;
        queue_[k].second = nullptr;
        delivered->destroy();
    }
    queue_.clear();
    return result;
}

} // namespace zent
