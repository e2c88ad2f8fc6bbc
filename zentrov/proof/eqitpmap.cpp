/*
 * Keeps the A, B and common part of split equalities, and passes the two resulting interface
 * equalities to a classifier while one is attached. Splits may arrive before or after the
 * classifier: insert() hands over a new one at once, and set_classifier() catches up on those
 * already stored.
 */
#include "zentrov/proof/eqitpmap.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"

#include <iostream>
#include <utility>

namespace zent {
namespace itp {

EqItpMap::EqItpMap(TermManager* mgr) : mgr_(mgr), simplifier_(mgr), classifier_(nullptr) {}

EqItpMap::~EqItpMap() = default;

// Needs an attached classifier; both callers test classifier_ first.
void EqItpMap::give_halves(const EqItpInfo& info) {
    classifier_->add_A_atom(make_interface_equality(mgr_, info.a_part, info.c_part));
    classifier_->add_B_atom(make_interface_equality(mgr_, info.b_part, info.c_part));
}

void EqItpMap::insert(const Term* equality, const EqItpInfo& info) {
    splits_[equality] = info;
    if (classifier_) {
        give_halves(info);
    }
}

void EqItpMap::set_classifier(TheoryAtomClassifier* classifier) {
    // Attaching the same classifier again does nothing, so it is not given the stored halves
    // twice.
    if (classifier == classifier_) {
        return;
    }
    classifier_ = classifier;
    if (!classifier_) {
        return;
    }
    for (const auto& entry : splits_) {
        give_halves(entry.second);
    }
}

const EqItpInfo* EqItpMap::find(const Term* equality) const {
    auto it = splits_.find(equality);
    // Points into splits_, so it must not be used after that entry is erased.
    return it == splits_.end() ? nullptr : &it->second;
}

void EqItpMap::debug_dump() const {
    std::cout << "BEGING EQ ITP MAP\n";
    for (const auto& entry : splits_) {
        const EqItpInfo& info = entry.second;
        std::cout << mgr_->to_shallow_str_literal(entry.first) << " ->"
                  << "\n    A: " << mgr_->to_shallow_str_literal(info.a_part)
                  << "\n    B: " << mgr_->to_shallow_str_literal(info.b_part)
                  << "\n    C: " << mgr_->to_shallow_str_literal(info.c_part) << "\n";
    }
    std::cout << "END EQ ITP MAP" << std::endl;
}

} // namespace itp
} // namespace zent
