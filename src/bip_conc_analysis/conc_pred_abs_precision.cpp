/*
 * Keeps the predicates that the abstraction tracks: a local precision per registered component,
 * with predicates by location, and one set of global predicates. Insertions report whether the
 * object was taken, and ownership follows that answer, as the destructor deletes what is held. The
 * statistics and the dump are computed by walking both stores on request.
 */
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "src/cfa/cfa.h"

namespace tarnwick {

void ConcPredAbsPrecisionStat::reset() {
    local_predicates = 0;
    average = 0;
    max = 0;
    global_predicates = 0;
}

void ConcPredAbsPrecisionStat::print(std::ostream& out) const {
    out << "Precision : " << std::endl;
    out << "  Number of discovered global predicates : " << global_predicates << std::endl;
    out << "  Number of discovered local predicates : " << local_predicates << std::endl;
    out << "  Average number of predicates per location : " << average << std::endl;
    out << "  Max number of predicates in a location : " << max << std::endl;
}

ConcPredAbsPrecision::~ConcPredAbsPrecision() {
    for (auto& entry : thread_precisions_) {
        delete entry.second;
    }
    for (Predicate* p : global_predicates_) {
        delete p;
    }
}

bool ConcPredAbsPrecision::add_thread_precision(const Symbol& component,
                                                PredAbsPrecision* precision) {
    // The key is the address of the given symbol, not a copy, so the symbol must outlive this
    // precision.
    return thread_precisions_.emplace(&component, precision).second;
}

bool ConcPredAbsPrecision::add_thread_predicate(const Symbol& component, const CFANode& node,
                                                Predicate* p) {
    PredAbsPrecision* precision = thread_precision(component);
    return precision != nullptr && precision->add_predicate(node, p);
}

bool ConcPredAbsPrecision::add_global_predicate(Predicate* p) {
    return global_predicates_.insert(p).second;
}

PredAbsPrecision* ConcPredAbsPrecision::thread_precision(const Symbol& component) const {
    auto it = thread_precisions_.find(&component);
    return it != thread_precisions_.end() ? it->second : nullptr;
}

// Takes its local figures from one walk over the locations. With locations of 3, 0 and 4
// predicates, max is 4, the empty one is left out, and average is 7 / 2 = 3 in whole numbers.
const ConcPredAbsPrecisionStat* ConcPredAbsPrecision::stat() const {
    // The walk compares max with its old value, so it must start from zero or it could never fall.
    stat_.reset();
    predicate_set_t all;
    std::uint64_t locations = 0;
    std::uint64_t sum = 0;
    for (const auto& component : thread_precisions_) {
        const PredAbsPrecision& precision = *component.second;
        for (auto entry = precision.begin(); entry != precision.end(); ++entry) {
            const std::uint64_t size = entry->second->size();
            stat_.max = std::max(stat_.max, size);
            if (size > 0) {
                ++locations;
                sum += size;
            }
            // The set drops equal predicates, so one that is tracked at two locations counts once
            // in local_predicates but twice in the average. It only borrows the pointers.
            all.insert(entry->second->begin(), entry->second->end());
        }
    }
    stat_.local_predicates = all.size();
    if (locations > 0) {
        stat_.average = sum / locations;
    }
    stat_.global_predicates = global_predicates_.size();
    return &stat_;
}

void ConcPredAbsPrecision::print(std::ostream& out) const {
    for (const auto& component : thread_precisions_) {
        const PredAbsPrecision& precision = *component.second;
        const std::string name = "PRED{" + component.first->name() + "}";
        for (auto entry = precision.begin(); entry != precision.end(); ++entry) {
            print_predicate_lines(out, name + "[" + std::to_string(entry->first->id()) + "] : ",
                                  *entry->second, true);
        }
    }
    print_predicate_lines(out, "PRED : ", global_predicates_, false);
}

std::ostream& operator<<(std::ostream& out, const ConcPredAbsPrecision& precision) {
    precision.print(out);
    return out;
}

} // namespace tarnwick
