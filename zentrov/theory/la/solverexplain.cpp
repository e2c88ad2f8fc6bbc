// Conflict sets, bound implications, their explanations and their proofs.
#include "zentrov/theory/la/solver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zent {
namespace la {

// Cached per (constraint, half); only equalities and disequalities have
// two halves.
LaHyp* Solver::get_or_create_hyp_proof(int id, bool as_lower) {
    int kind = constraints_.find(id)->second.kind();
    bool two_halves = kind == EQUAL || kind == DISEQ;
    // The sign of the key tells the halves apart: for equality 7 the lower half is stored under -7
    // and the upper half under 7, while a plain bound 7 uses key 7 whatever as_lower says. This
    // needs ids above zero, since 0 and -0 would share one slot.
    int key = two_halves && as_lower ? -id : id;
    auto it = hyp_proofs_.find(key);
    // Hit and miss both raise the count by one, so a caller can treat a cached hypothesis and a
    // fresh one alike.
    if (it != hyp_proofs_.end()) {
        ++it->second->ref_count;
        return it->second;
    }
    LaHyp* hyp = new LaHyp(id, two_halves ? (as_lower ? 1 : -1) : 0);
    ++hyp->ref_count;
    hyp_proofs_[key] = hyp;
    return hyp;
}

proof::Proof* Solver::get_conflict_proof() {
    // The caller gets a reference of its own, next to the one the solver keeps, or null when no
    // proof is stored.
    if (conflict_proof_) {
        ++conflict_proof_->ref_count;
    }
    return conflict_proof_;
}

// b lies outside its bounds and no variable of its row can move it: each
// of them sits at the bound that blocks it. The Farkas combination is the
// row against b's violated bound plus those bounds, weighted by |a|.
void Solver::build_conflict_set(int b, const DNumber& value, Values& values) {
    conflict_set_.clear();
    drop_conflict_proof();
    const VariableBounds& bb = var_bounds_[b];
    // Precondition: value violates one of b's bounds. The lower one is tested; if it holds, the
    // upper one is taken to be the violated bound without a further test.
    bool below = cmp(value, bb.lower(), true) < 0;
    int first = below ? bb.get_lower_constraint_index() : bb.get_upper_constraint_index();
    conflict_set_.push_back(first);
    proof::Proof* p = proofs_enabled_ ? get_or_create_hyp_proof(first, below) : nullptr;
    const Equation& row = *tableau_.get_row(b);
    for (const Equation::VarCoeff& e : row) {
        int x = e.var;
        if (x == b) {
            continue;
        }
        const VariableBounds& xb = var_bounds_[x];
        bool positive = sgn(e.coeff) > 0;
        // Below: b needs to rise, so x sits at its upper bound when a > 0.
        bool at_upper = below == positive;
        // For b = 2x - 3y stuck below its lower bound, x cannot rise and y cannot fall, so the set
        // takes the upper constraint of x and the lower constraint of y. When b is stuck above its
        // upper bound, both choices flip.
        int id = at_upper ? xb.get_upper_constraint_index() : xb.get_lower_constraint_index();
        conflict_set_.push_back(id);
        if (proofs_enabled_) {
            QNumber* coeff = new QNumber(positive ? e.coeff : e.coeff.neg());
            // The rational part decides the sign; the delta part is asked when the rational part
            // is zero, so 0 - 2 delta gives -1.
            int value_sign =
                sgn(values[x].get_r()) != 0 ? sgn(values[x].get_r()) : sgn(values[x].get_k());
            // The proof grows as a left-leaning chain: the node built so far becomes the first
            // operand, without a coefficient because its parts are already weighted, and one more
            // hypothesis joins it with weight |a|.
            p = new LaComb(nullptr, p, coeff, get_or_create_hyp_proof(id, !at_upper), below ? 1 : 2,
                           positive ? 1 : -1, value_sign);
        }
    }
    if (proofs_enabled_) {
        conflict_proof_ = p;
    }
}

// num_implications_, not the size of the vector, is the number of live entries. Slots past it are
// leftovers that get reused, which spares new allocations for their reasons. Fill the returned
// reference before the next push, because emplace_back may move the entries.
std::vector<std::int32_t>& Solver::push_implication(int id, std::size_t level) {
    if (num_implications_ < implications_.size()) {
        auto& slot = implications_[num_implications_];
        slot.first = id;
        slot.second.level = level;
        slot.second.reason.clear();
    } else {
        implications_.emplace_back(id, ImplInfo{{}, level});
    }
    return implications_[num_implications_++].second.reason;
}

// Finds the constraints on r.var that follow from the told constraint id alone, by comparing
// bounds. Each one is queued with id as its whole reason. A disequality or an internal constraint
// yields nothing.
void Solver::try_trivial_implications(int id, const RangeConstraint& r, bool as_upper) {
    int kind = r.kind();
    if (kind == DISEQ || r.internal()) {
        return;
    }
    if (!open_index_kept(r.var)) {
        try_trivial_implications_by_walk(id, r, as_upper);
        return;
    }
    OpenIndex& index = open_index_[static_cast<std::size_t>(r.var)];
    if (index.size == 0) {
        return;
    }
    const DNumber& c = r.bound;
    // low and high enclose the keys whose bound is c: lower_bound(low) gives the first key at c or
    // above, upper_bound(high) the first key above c. This rests on the keys being ordered by
    // bound first and by seq next.
    const OpenKey low{c, 0, 0};
    const OpenKey high{c, UINT32_MAX, 0};
    std::vector<const OpenKey*> found;
    auto take = [&found](OpenSet::const_iterator from, OpenSet::const_iterator to) {
        for (; from != to; ++from) {
            found.push_back(&*from);
        }
    };
    const OpenSet& lowers = index.by_kind[LOWER - 1];
    const OpenSet& equals = index.by_kind[EQUAL - 1];
    const OpenSet& uppers = index.by_kind[UPPER - 1];
    const OpenSet& diseqs = index.by_kind[DISEQ - 1];
    // x = 5 yields x >= 3, x <= 7, a second x = 5 and x != 4. The disequalities are taken as two
    // ranges, so that those at 5 itself stay out.
    if (kind == EQUAL) {
        // With proofs on, one half of the equality is used per call. as_upper selects the lower
        // constraints at or below c, and the same flag is passed on as as_lower when the
        // hypothesis is fetched, so the range and the half agree.
        if (proofs_enabled_) {
            if (as_upper) {
                take(lowers.begin(), lowers.upper_bound(high));
            } else {
                take(uppers.lower_bound(low), uppers.end());
            }
        } else {
            take(lowers.begin(), lowers.upper_bound(high));
            take(equals.lower_bound(low), equals.upper_bound(high));
            take(uppers.lower_bound(low), uppers.end());
            take(diseqs.begin(), diseqs.lower_bound(low));
            take(diseqs.upper_bound(high), diseqs.end());
        }
    } else if (kind == LOWER) {
        // Closed at c: x >= 5 implies x >= 3 and also another x >= 5.
        take(lowers.begin(), lowers.upper_bound(high));
        if (!proofs_enabled_) {
            // Open at c: x >= 5 still allows x = 5, so x != 4 follows but x != 5 does not.
            take(diseqs.begin(), diseqs.lower_bound(low));
        }
    } else if (kind == UPPER) {
        // The mirror image: x <= 5 gives x <= 5, x <= 8 and, without proofs, x != 6.
        take(uppers.lower_bound(low), uppers.end());
        if (!proofs_enabled_) {
            take(diseqs.upper_bound(high), diseqs.end());
        }
    }
    // In telling order, as a walk over the told constraints would find them.
    std::vector<std::pair<std::uint32_t, std::int32_t>> implied;
    implied.reserve(found.size());
    // Copying seq and id means that the loop calling set_implied no longer reads the index through
    // these pointers. The told constraint may itself be in a range and must not imply itself.
    for (const OpenKey* k : found) {
        if (k->id != id) {
            implied.emplace_back(k->seq, k->id);
        }
    }
    std::sort(implied.begin(), implied.end());
    for (const auto& [seq, id2] : implied) {
        (void)seq;
        RangeConstraint& r2 = constraints_.find(id2)->second;
        if (verbosity_ >= 1) {
            std::printf("LA - try_trivial_implications: %d -> %d\n", id, id2);
        }
        push_implication(id2, constraint_stack_.size()).push_back(id);
        set_implied(id2, r2, true);
        // implication_proofs_ has to grow in step with implications_, one proof per push and in
        // the same order, because get_implication_proof finds the latest proof by its position.
        if (proofs_enabled_) {
            implication_proofs_.emplace_back(
                id2, new LaCombImp(id2, 0, get_or_create_hyp_proof(id, as_upper)));
        }
    }
}

// The same implications from a walk over the constraints told on the
// variable, for variables with few of them.
void Solver::try_trivial_implications_by_walk(int id, const RangeConstraint& r, bool as_upper) {
    // The conditions below must pick the same constraints as the ranges in
    // try_trivial_implications; otherwise the implications would depend on which of the two paths
    // a variable takes.
    const int kind = r.kind();
    const std::vector<std::int32_t>& told = var_constraints_[r.var];
    for (std::size_t i = 0; i < told.size(); ++i) {
        int id2 = told[i];
        if (id2 == id) {
            continue;
        }
        RangeConstraint& r2 = constraints_.find(id2)->second;
        if (!may_be_implied(r2)) {
            continue;
        }
        // c is positive when the told bound is the larger one: x >= 5 against x >= 3 gives c > 0,
        // so the weaker lower bound is implied.
        int c = cmp(r.bound, r2.bound, true);
        int kind2 = r2.kind();
        bool implied = false;
        if (kind == EQUAL) {
            if (proofs_enabled_) {
                implied = as_upper ? kind2 == LOWER && c >= 0 : kind2 == UPPER && c <= 0;
            } else {
                implied = (kind2 == LOWER && c >= 0) || (kind2 == EQUAL && c == 0) ||
                          (kind2 == UPPER && c <= 0) || (kind2 == DISEQ && c != 0);
            }
        } else if (kind == LOWER) {
            implied = (kind2 == LOWER && c >= 0) || (kind2 == DISEQ && c > 0);
        } else if (kind == UPPER) {
            implied = (kind2 == UPPER && c <= 0) || (kind2 == DISEQ && c < 0);
        }
        if (proofs_enabled_ && (kind2 == EQUAL || kind2 == DISEQ)) {
            implied = false;
        }
        if (!implied) {
            continue;
        }
        if (verbosity_ >= 1) {
            std::printf("LA - try_trivial_implications: %d -> %d\n", id, id2);
        }
        push_implication(id2, constraint_stack_.size()).push_back(id);
        set_implied(id2, r2, true);
        if (proofs_enabled_) {
            implication_proofs_.emplace_back(
                id2, new LaCombImp(id2, 0, get_or_create_hyp_proof(id, as_upper)));
        }
    }
}

// Adds up the bounds of the other variables in x's row to a range from lo to hi, and queues the
// constraints on x that this range settles. It returns false when such a constraint contradicts
// x's own bounds, with conflict_set_ filled and inconsistent_ set; implications pushed before that
// point stay queued.
bool Solver::try_range_implications(int x) {
    const Equation& row = *tableau_.get_row(x);
    if (verbosity_ < 1 && row.size() >= 2 && !has_implication_candidate(x)) {
        // Nothing the row could imply: its bounds need not be summed.
        return true;
    }
    DNumber lo;
    DNumber hi;
    if (row.size() < 2) {
        std::printf("ERROR: Equation is: %s\n", row.to_str(true).c_str());
    } else {
        for (const Equation::VarCoeff& e : row) {
            if (e.var == x) {
                continue;
            }
            // The smallest value of a term uses the lower bound when the coefficient is positive
            // and the upper bound otherwise. For x = 2y - z with y in [1, 3] and z in [0, 4], lo =
            // 2 - 4 = -2 and hi = 6 - 0 = 6. Once a sum is infinite, later terms are not added.
            const VariableBounds& yb = var_bounds_[e.var];
            bool positive = sgn(e.coeff) > 0;
            if (!lo.is_inf()) {
                lo += (positive ? yb.lower() : yb.upper()) * e.coeff;
            }
            if (!hi.is_inf()) {
                hi += (positive ? yb.upper() : yb.lower()) * e.coeff;
            }
        }
        // Products keep the infinity's own sign.
        if (hi.is_minus_inf()) {
            hi = DNumber::plus_inf;
        }
        // For x = -y with y unbounded above, lo has picked up plus infinity although x has no
        // lower limit. Left that way, it would pass the test lo >= s below for any finite s.
        if (lo.is_plus_inf()) {
            lo = DNumber::minus_inf;
        }
    }
    if (lo.is_inf() && hi.is_inf()) {
        return true;
    }
    if (verbosity_ >= 1) {
        std::printf("LA - try_range_implications, bounds on %d: lower: %s, upper: %s\n", x,
                    lo.to_str().c_str(), hi.to_str().c_str());
    }
    const VariableBounds& xb = var_bounds_[x];
    const DNumber l = xb.lower();
    const DNumber u = xb.upper();
    for (int id : var_constraints_[x]) {
        RangeConstraint& r = constraints_.find(id)->second;
        if (!may_be_implied(r)) {
            continue;
        }
        const DNumber& s = r.bound;
        bool implied = false;
        bool conflict = false;
        int reason_kind = r.kind();
        switch (r.kind()) {
        case LOWER:
            implied = cmp(lo, s, true) >= 0;
            // With lo = 6, s = 5 and u = 4 the row forces x >= 5 while x <= 4 is in force.
            conflict = implied && cmp(s, u, true) > 0;
            break;
        case UPPER:
            implied = cmp(hi, s, true) <= 0;
            conflict = implied && cmp(s, l, true) < 0;
            break;
        case EQUAL:
            if (!proofs_enabled_) {
                // An equality needs both ends of the range to meet at s, so that x has a single
                // value left.
                implied = cmp(lo, s, true) == 0 && cmp(hi, s, true) == 0;
                conflict = implied && (cmp(s, l, true) < 0 || cmp(s, u, true) > 0);
            }
            break;
        case DISEQ:
            if (!proofs_enabled_) {
                // lo > s already rules out x = s. The second test limits this to cases where x's
                // own lower bound is at lo or higher, for example s = 2, lo = 3, l = 3.
                if (cmp(lo, s, true) > 0 && cmp(lo, l, true) <= 0) {
                    implied = true;
                    reason_kind = LOWER;
                } else if (cmp(hi, s, true) < 0 && cmp(hi, u, true) >= 0) {
                    implied = true;
                    reason_kind = UPPER;
                }
            }
            break;
        }
        if (!implied) {
            continue;
        }
        proof::Proof* proof = nullptr;
        if (conflict) {
            // This must come before the push_back below, since it clears the vector it fills.
            build_range_implication_reason(row, reason_kind, conflict_set_,
                                           proofs_enabled_ ? &proof : nullptr);
            const VariableBounds& bounds = var_bounds_[x];
            // Adds the bound of x that the row contradicts. For an equality in conflict, s >= l
            // leaves s > u as the cause, so the upper bound is named.
            if (r.kind() == LOWER || (r.kind() == EQUAL && cmp(s, l, true) >= 0)) {
                conflict_set_.push_back(bounds.get_upper_constraint_index());
            } else {
                conflict_set_.push_back(bounds.get_lower_constraint_index());
            }
            if (verbosity_ >= 1) {
                std::printf("LA - try_range_implications found a conflict: %d is implied by "
                            "equation %s, but is inconsistent with this state\n",
                            id, row.to_str(true).c_str());
            }
            inconsistent_ = true;
            if (proof) {
                proof->unref();
            }
            return false;
        }
        std::vector<std::int32_t>& reason = push_implication(id, constraint_stack_.size());
        build_range_implication_reason(row, reason_kind, reason,
                                       proofs_enabled_ ? &proof : nullptr);
        set_implied(id, r, true);
        if (verbosity_ >= 1) {
            std::printf("LA - try_range_implications, constraint %d is implied by: ", id);
            for (int rid : reason) {
                std::printf("%d ", rid);
            }
            std::printf("\nEquation used: %s\n", row.to_str(true).c_str());
            std::printf("cur_l: %s, cur_u: %s, x_lower: %s, x_upper: %s\n", l.to_str().c_str(),
                        u.to_str().c_str(), lo.to_str().c_str(), hi.to_str().c_str());
        }
        if (proofs_enabled_) {
            implication_proofs_.emplace_back(id, new LaCombImp(id, 0, proof));
        }
    }
    return true;
}

bool Solver::has_implication_candidate(int x) const {
    if (open_index_kept(x)) {
        return open_index_[static_cast<std::size_t>(x)].size != 0;
    }
    if (!var_constraints_.contains(x)) {
        return false;
    }
    for (int id : var_constraints_.get(x)) {
        if (may_be_implied(constraints_.find(id)->second)) {
            return true;
        }
    }
    return false;
}

// Names the constraints whose bounds made up lo (LOWER), hi (UPPER) or both (EQUAL), so its choice
// of bounds must follow the summation in try_range_implications. proof_out is null when no proof
// is wanted; otherwise it receives the weighted combination, or null if no bound was named.
void Solver::build_range_implication_reason(const Equation& row, int kind,
                                            std::vector<std::int32_t>& out,
                                            proof::Proof** proof_out) {
    out.clear();
    reason_scratch_.clear();
    struct Term {
        QNumber coeff;
        int id;
        bool as_lower;
    };
    std::vector<Term> terms;
    int x = row.get_basic_var();
    auto name = [&](int id, bool as_lower, const QNumber& a) {
        // One equality on y can supply both of its bounds, so the same id may arrive twice for
        // kind EQUAL. out lists it once, while terms keeps each use with its own half.
        if (reason_scratch_.insert(id).second) {
            out.push_back(id);
        }
        if (proof_out) {
            terms.push_back(Term{abs(a), id, as_lower});
        }
    };
    for (const Equation::VarCoeff& e : row) {
        int y = e.var;
        if (y == x) {
            continue;
        }
        const VariableBounds& yb = var_bounds_[y];
        bool positive = sgn(e.coeff) > 0;
        bool want_lower = kind == LOWER || kind == EQUAL;
        bool want_upper = kind == UPPER || kind == EQUAL;
        if (positive) {
            if (want_lower) {
                name(yb.get_lower_constraint_index(), true, e.coeff);
            }
            if (want_upper) {
                name(yb.get_upper_constraint_index(), false, e.coeff);
            }
        } else {
            // lo used the upper bound of y, hi its lower bound.
            if (want_lower && !yb.upper().is_inf()) {
                name(yb.get_upper_constraint_index(), false, e.coeff);
            }
            if (want_upper && !yb.lower().is_inf()) {
                name(yb.get_lower_constraint_index(), true, e.coeff);
            }
        }
    }
    if (!proof_out) {
        return;
    }
    *proof_out = nullptr;
    if (terms.empty()) {
        return;
    }
    auto hyp = [&](const Term& t) { return get_or_create_hyp_proof(t.id, t.as_lower); };
    if (terms.size() == 1) {
        const Term& t = terms[0];
        if (t.coeff == 1L) {
            *proof_out = hyp(t);
        } else {
            // The same hypothesis fills both operands, the second with weight 0, so it needs one
            // more reference than hyp returned.
            LaHyp* h = hyp(t);
            ++h->ref_count;
            *proof_out = new LaComb(new QNumber(t.coeff), h, new QNumber(0L), h, 0, 0, 0);
        }
        return;
    }
    // For x = 2y - 3z + w the chain is (2 hy + 3 hz) + 1 hw: the first two terms open it, and each
    // later one wraps what is there.
    proof::Proof* p = new LaComb(new QNumber(terms[0].coeff), hyp(terms[0]),
                                 new QNumber(terms[1].coeff), hyp(terms[1]), 0, 0, 0);
    for (std::size_t i = 2; i < terms.size(); ++i) {
        p = new LaComb(nullptr, p, new QNumber(terms[i].coeff), hyp(terms[i]), 0, 0, 0);
    }
    *proof_out = p;
}

// A negative id asks for the entry just before next_implication_; any other id is searched for.
// out stays as it was when nothing is found.
void Solver::get_explanation(std::vector<std::int32_t>& out, int id) {
    if (num_implications_ == 0) {
        return;
    }
    std::size_t last = next_implication_ > 0 ? next_implication_ - 1 : 0;
    std::size_t found = num_implications_;
    if (id < 0) {
        if (next_implication_ == 0) {
            return;
        }
        found = last;
    } else {
        // The search starts at the entry before next_implication_ and runs forward, then falls
        // back to the nearest earlier match. This order matters when an id was queued more than
        // once.
        for (std::size_t i = last; i < num_implications_; ++i) {
            if (implications_[i].first == id) {
                found = i;
                break;
            }
        }
        if (found == num_implications_) {
            // Counts down with an unsigned index: last = 3 visits 2, 1, 0, and last = 0 visits
            // nothing.
            for (std::size_t i = last; i-- > 0;) {
                if (implications_[i].first == id) {
                    found = i;
                    break;
                }
            }
        }
    }
    if (found >= num_implications_) {
        return;
    }
    // The swap saves a copy but leaves out's old contents in the slot, so a reason can be fetched
    // from here once. push_implication clears the slot before reusing it.
    out.swap(implications_[found].second.reason);
    if (verbosity_ >= 1) {
        std::printf("LA - get_explanation: ");
        for (int rid : out) {
            std::printf("%d ", rid);
        }
        std::printf("-> %d\n", implications_[found].first);
    }
}

proof::Proof* Solver::get_implication_proof(int id) {
    proof::Proof* p = nullptr;
    if (id < 0) {
        // The size test also covers runs without proofs, where nothing was appended.
        if (next_implication_ > 0 && next_implication_ - 1 < implication_proofs_.size()) {
            p = implication_proofs_[next_implication_ - 1].second;
        }
    } else {
        for (const auto& entry : implication_proofs_) {
            if (entry.first == id) {
                p = entry.second;
                break;
            }
        }
    }
    if (p) {
        ++p->ref_count;
    }
    return p;
}

} // namespace la
} // namespace zent
