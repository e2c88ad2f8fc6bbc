/*
 * Stores predicates per control node and in one global set, and serves them according to the
 * selected kind of use. Adding at a node puts the original into the node's set and a clone into
 * the global one, so the sets own separate objects and the destructor can delete both. The
 * combined kind iterates over a shared scratch set of borrowed pointers, which begin rebuilds and
 * end merely refers to.
 */
#include "src/analysis/pred_abs_precision.h"

#include <algorithm>
#include <cassert>
#include <ostream>

#include "expression_api/expression.h"

namespace tarnwick {

void PredAbsPrecisionStat::reset() {
    predicates = 0;
    average = 0;
    max = 0;
}

void PredAbsPrecisionStat::print(std::ostream& out) const {
    out << "Precision : " << std::endl;
    out << "  Number of discovered predicates : " << predicates << std::endl;
    out << "  Average number of predicates per location : " << average << std::endl;
    out << "  Max number of predicates in a location : " << max << std::endl;
}

PredAbsPrecision::PredAbsPrecision() = default;

PredAbsPrecision::~PredAbsPrecision() {
    for (auto& entry : nodes_) {
        for (Predicate* p : *entry.second) {
            delete p;
        }
        delete entry.second;
    }
    for (Predicate* p : global_) {
        delete p;
    }
}

PredAbsPrecision::predicate_set_t& PredAbsPrecision::node_set(const CFANode& node) const {
    // The subscript inserts a null pointer for an unknown node, which is then replaced by an empty
    // set. Even a read through begin can thus add an entry and invalidate iterators over the node
    // map. The key is the node's address, so the node must outlive its entry.
    predicate_set_t*& set = nodes_[&node];
    if (set == nullptr) {
        set = new predicate_set_t();
    }
    return *set;
}

PredAbsPrecision::const_iterator PredAbsPrecision::begin(const CFANode& node) const {
    switch (predicate_use_kind_) {
    case LOCAL_PREDICATES:
        return node_set(node).begin();
    case GLOBAL_PREDICATES:
        return global_.begin();
    default:
        break;
    }
    assert(predicate_use_kind_ == GLOCAL_PREDICATES);
    scratch_.clear();
    if (predicate_use_kind_ != GLOCAL_PREDICATES) {
        return scratch_.begin();
    }
    // Global predicates go in first, so where the node has an equal one the global object is
    // served. The look-up uses find so that no empty node set is created.
    scratch_.insert(global_.begin(), global_.end());
    auto own = nodes_.find(&node);
    if (own != nodes_.end()) {
        scratch_.insert(own->second->begin(), own->second->end());
    }
    return scratch_.begin();
}

PredAbsPrecision::const_iterator PredAbsPrecision::end(const CFANode& node) const {
    switch (predicate_use_kind_) {
    case LOCAL_PREDICATES:
        return node_set(node).end();
    case GLOBAL_PREDICATES:
        return global_.end();
    default:
        break;
    }
    assert(predicate_use_kind_ == GLOCAL_PREDICATES);
    return scratch_.end();
}

bool PredAbsPrecision::add_predicate(const CFANode& node, Predicate* p) {
    predicate_set_t& set = node_set(node);
    if (!set.insert(p).second) {
        return false;
    }
    // A refused clone must be deleted here, as the global set did not take it. The result stays
    // true, since it reports only whether the node gained a predicate.
    Predicate* copy = p->clone();
    if (!add_global_predicate(copy)) {
        delete copy;
    }
    return true;
}

bool PredAbsPrecision::add_global_predicate(Predicate* p) {
    return global_.insert(p).second;
}

const PredAbsPrecisionStat* PredAbsPrecision::stat() const {
    stat_.reset();
    predicate_set_t all;
    std::uint64_t locations = 0;
    std::uint64_t sum = 0;
    const std::uint64_t global_size = global_.size();
    const bool glocal = predicate_use_kind_ == GLOCAL_PREDICATES;
    for (const auto& entry : nodes_) {
        const std::uint64_t size = entry.second->size();
        all.insert(entry.second->begin(), entry.second->end());
        stat_.max = std::max(stat_.max, size);
        // With the combined kind a node without predicates of its own still uses the global ones,
        // so it counts as a location.
        if (size > 0 || (glocal && global_size > 0)) {
            ++locations;
            sum += size;
        }
    }
    stat_.predicates = all.size();
    if (glocal) {
        stat_.max += global_size;
        stat_.predicates += global_size;
        sum += global_size * locations;
    }
    if (locations > 0) {
        // Integer division rounds down: under LOCAL_PREDICATES, nodes with 3, 0 and 4 predicates
        // give 7 / 2 = 3, the empty node being left out.
        stat_.average = sum / locations;
    }
    if (predicate_use_kind_ == GLOBAL_PREDICATES) {
        stat_.max = global_size;
        stat_.average = global_size;
        stat_.predicates = global_size;
    }
    return &stat_;
}

void PredAbsPrecision::print(std::ostream& out) const {
    switch (predicate_use_kind_) {
    case LOCAL_PREDICATES:
        for (const auto& entry : nodes_) {
            print_predicate_lines(
                out, "PRED[" + std::to_string(entry.first->id()) + "] : ", *entry.second, true);
        }
        break;
    case GLOBAL_PREDICATES:
        print_predicate_lines(out, "PRED : ", global_, false);
        break;
    default:
        break;
    }
}

std::ostream& operator<<(std::ostream& out, const PredAbsPrecision& precision) {
    precision.print(out);
    return out;
}

void print_predicate_lines(std::ostream& out, const std::string& prefix,
                           const PredAbsPrecision::predicate_set_t& predicates,
                           bool newline_after_last) {
    if (predicates.empty()) {
        return;
    }
    out << prefix;
    std::size_t written = 0;
    for (const Predicate* p : predicates) {
        // The break is written before the next predicate, not after the fifth, so no line holds
        // just a prefix: 5 predicates make one line, 7 make lines of 5 and 2.
        if (written > 0 && written % 5 == 0) {
            out << std::endl << prefix;
        }
        out << *p->expression() << "; ";
        ++written;
    }
    if (newline_after_last) {
        out << std::endl;
    }
}

} // namespace tarnwick
