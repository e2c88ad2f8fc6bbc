/*
 * Tracks the signs under which Boolean terms occur and merges them when a term is met both ways.
 * Formulas are walked down with a work list while literals are entered alone, and both go through
 * record, which logs changes in undo_. Popping reads that log backwards to the topmost marker and
 * puts the polarities held in lasting_ back along the way.
 */
#include "zentrov/preprocess/polaritychecker.h"

#include "zentrov/terms/termmanager.h"

namespace zent {

namespace {

// The table is indexed by p - 1, so p must not be POL_NONE.
Polarity flip(Polarity p) {
    static const Polarity flipped[] = {POL_POSITIVE, POL_NEGATIVE, POL_BOTH};
    return flipped[p - 1];
}

} // namespace

bool PolarityChecker::record(const Term* t, Polarity p) {
    auto it = polarities_.find(t);
    if (it == polarities_.end()) {
        undo_.push_back(UndoFrame{1, t});
        polarities_.insert(std::make_pair(t, p));
        return true;
    }
    const Polarity old = it->second;
    if (old == p || old == POL_BOTH) {
        return false;
    }
    // The frame keeps the old sign, which POL_BOTH no longer shows.
    undo_.push_back(UndoFrame{old == POL_POSITIVE ? 2 : 3, t});
    it->second = POL_BOTH;
    return true;
}

void PolarityChecker::add_formula(const Term* formula) {
    work_.push_back(std::make_pair(formula, POL_POSITIVE));
    while (!work_.empty()) {
        const Term* t = work_.back().first;
        const Polarity p = work_.back().second;
        work_.pop_back();
        // Stopping at an unchanged polarity bounds the work on shared subterms: within one walk a
        // term is expanded at most twice, once for its first sign and once on reaching POL_BOTH.
        if (!record(t, p)) {
            continue;
        }
        const Symbol* s = t->get_symbol();
        if (s->get_output_type() != term_manager_->get_bool_type()) {
            continue;
        }
        // The merged polarity rather than p: a term known as positive and now met as negative
        // passes POL_BOTH on.
        const Polarity q = polarities_.find(t)->second;
        if (s == term_manager_->get_and_symbol() || s == term_manager_->get_or_symbol()) {
            work_.push_back(std::make_pair(t->get_child(0), q));
            work_.push_back(std::make_pair(t->get_child(1), q));
        } else if (s == term_manager_->get_not_symbol()) {
            work_.push_back(std::make_pair(t->get_child(0), flip(q)));
        } else if (s == term_manager_->get_iff_symbol()) {
            work_.push_back(std::make_pair(t->get_child(0), POL_BOTH));
            work_.push_back(std::make_pair(t->get_child(1), POL_BOTH));
        }
    }
}

void PolarityChecker::add_literal(const Term* atom, bool negated) {
    record(atom, negated ? POL_NEGATIVE : POL_POSITIVE);
}

void PolarityChecker::add_lasting_literal(const Term* atom, bool negated) {
    const Polarity p = negated ? POL_NEGATIVE : POL_POSITIVE;
    record(atom, p);
    auto it = lasting_.find(atom);
    if (it == lasting_.end()) {
        lasting_.insert(std::make_pair(atom, p));
    } else {
        // The values act as bits, so negative (1) and positive (2) combine to POL_BOTH (3).
        it->second = static_cast<Polarity>(it->second | p);
    }
}

Polarity PolarityChecker::operator()(const Term* t) const {
    if (t->get_symbol()->get_output_type() != term_manager_->get_bool_type()) {
        throw error("polarity information is meaningful only for terms of type Bool");
    }
    auto it = polarities_.find(t);
    return it == polarities_.end() ? POL_NONE : it->second;
}

void PolarityChecker::pop_backtrack_point() {
    while (!undo_.empty()) {
        const UndoFrame f = undo_.back();
        undo_.pop_back();
        switch (f.kind) {
        case 0:
            return;
        case 1:
            polarities_.erase(f.term);
            break;
        case 2:
            polarities_[f.term] = POL_POSITIVE;
            break;
        case 3:
            polarities_[f.term] = POL_NEGATIVE;
            break;
        default:
            break;
        }
        // Say an atom is recorded as positive after a marker and then gets a lasting negative
        // literal. Undoing kind 2 gives positive, merged back to both; undoing kind 1 erases the
        // entry, which then returns as negative.
        auto lasting = lasting_.find(f.term);
        if (lasting != lasting_.end()) {
            Polarity& p = polarities_[f.term];
            p = static_cast<Polarity>(p | lasting->second);
        }
    }
}

} // namespace zent
