// The bowtie relation, the nonlinear sets and the sort strata of the
// axiom-instantiation engine.
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrsolver.h"
#include "zentrov/theory/euf/eufsolver.h"

namespace zent {
namespace arr {

// ---- Bowtie relation ----------------------------------------------------------------

void Solver::compute_bowtie_relation() {
    bowtie_rep_.clear();
    hsh::HashMap<const Term*, std::vector<const Term*>> members;
    std::vector<const Term*> reps;
    euf_->get_all_representatives(reps);
    for (const Term* r : reps) {
        std::vector<const Term*>& group = members[r];
        euf_->get_congruence_class(r, group);
        for (const Term* m : group) {
            bowtie_rep_[m] = r;
        }
    }
    // A term the equality solver does not know is a group of its own.
    auto group_of = [this, &members](const Term* t) {
        auto found = bowtie_rep_.find(t);
        if (found != bowtie_rep_.end()) {
            return found->second;
        }
        bowtie_rep_[t] = t;
        members[t] = {t};
        return t;
    };
    for (const auto& w : writes_) {
        const Term* ba = group_of(w.first->get_child(0));
        const Term* bw = group_of(w.first);
        if (ba == bw) {
            continue;
        }
        // The smaller group joins the larger; on a tie the write's group
        // joins its base array's.
        std::vector<const Term*>& sa = members[ba];
        std::vector<const Term*>& sw = members[bw];
        std::vector<const Term*>& from = sa.size() < sw.size() ? sa : sw;
        std::vector<const Term*>& into = sa.size() < sw.size() ? sw : sa;
        const Term* rep = sa.size() < sw.size() ? bw : ba;
        for (const Term* m : from) {
            bowtie_rep_[m] = rep;
        }
        into.insert(into.end(), from.begin(), from.end());
    }
}

const Term* Solver::bowtie_representative(const Term* t) const {
    auto found = bowtie_rep_.find(t);
    return found == bowtie_rep_.end() ? t : found->second;
}

// ---- Nonlinear sets -------------------------------------------------------------------
//
// Both walks take the chain of written arrays down to its first non-write
// array, an if-then-else over arrays included, and on through the writes
// equal to that array. Below a term met inside an index or an element the
// walk may stop, but it always goes on down the chain: the chain is taken
// last, since the walk pushes the arguments of a write first to last.

// The base array of a write on the chain of the walk's root: a write goes
// on along the chain, any other array ends it, and its class is pulled too.
void Solver::follow_chain(const Term* t, TermSet& chain) {
    if (chain.find(t) == chain.end() || !mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
        return;
    }
    const Term* base = t->get_child(0);
    if (mgr_->is_array_write(base->get_symbol(), nullptr, nullptr)) {
        chain.insert(base);
    } else {
        nonlinear_bases_.push_back(base);
    }
}

VisitAnswer Solver::ArrNonlinearVisitor::visit(const Term* t, bool previsit) {
    if (!previsit) {
        return VISIT_CHILDREN;
    }
    const TermManager* mgr = solver_->mgr_;
    const Symbol* s = t->get_symbol();
    solver_->follow_chain(t, chain_);
    if (t == root_) {
        solver_->nonlinear_.insert(t);
        return VISIT_CHILDREN;
    }
    if (mgr->is_term_ite(s, nullptr) && !solver_->is_array(t)) {
        return SKIP_CHILDREN;
    }
    if (mgr->is_array_write(s, nullptr, nullptr)) {
        solver_->nonlinear_.insert(t);
        return VISIT_CHILDREN;
    }
    if (solver_->is_array(t)) {
        solver_->nonlinear_.insert(t);
        return SKIP_CHILDREN;
    }
    return VISIT_CHILDREN;
}

VisitAnswer Solver::ArrNonlinearStratVisitor::visit(const Term* t, bool previsit) {
    if (!previsit) {
        if (t == path_.back() && path_.size() > 1) {
            path_.pop_back();
        }
        return VISIT_CHILDREN;
    }
    const TermManager* mgr = solver_->mgr_;
    const Symbol* s = t->get_symbol();
    if (solver_->preceq(path_.back(), t)) {
        solver_->follow_chain(t, chain_);
    }
    if (path_.size() == 1 && t == path_.back()) {
        solver_->nonlinear_.insert(t);
        return VISIT_CHILDREN;
    }
    if (mgr->is_term_ite(s, nullptr) && !solver_->is_array(t)) {
        return SKIP_CHILDREN;
    }
    if (mgr->is_array_write(s, nullptr, nullptr)) {
        if (!solver_->preceq(path_.back(), t)) {
            return SKIP_CHILDREN;
        }
        solver_->nonlinear_.insert(t);
        path_.push_back(t);
        return VISIT_CHILDREN;
    }
    if (solver_->is_array(t)) {
        if (solver_->preceq(path_.back(), t)) {
            solver_->nonlinear_.insert(t);
        }
        return SKIP_CHILDREN;
    }
    return VISIT_CHILDREN;
}

void Solver::compute_nonlinear() {
    compute_nonlinear_from(writes_, false);
}

void Solver::compute_nonlinear_strat() {
    compute_nonlinear_from(arrays_, true);
}

// A class is pulled from its first term in table order when a later term of
// the table shares it, unless an earlier pull reached its representative,
// or when a constant array shares it, unless an earlier pull took it.
void Solver::compute_nonlinear_from(const TermCount& table, bool stratified) {
    // The read-over-write generation keeps what it found with the set.
    row_scan_.valid = false;
    nonlinear_.clear();
    pulled_classes_.clear();
    ++stats_.nonlinear_execs;
    TermCount remaining;
    for (const auto& entry : table) {
        if (const Term* r = euf_->get_representative(entry.first)) {
            ++remaining[r];
        }
    }
    // A write equal to a constant array, or to a write chain over one, is
    // shared too: the constant array fixes every index the chain leaves, so
    // the reads of the write's base array must reach the write.
    TermSet const_classes;
    for (const auto& entry : const_base_) {
        if (const Term* r = euf_->get_representative(entry.first)) {
            const_classes.insert(r);
        }
    }
    // A write chain over an array that the search made equal to a constant
    // array (an if-then-else, a variable, a read of an array of arrays) is
    // one over that constant array: the other chains of its class are taken
    // into the set, down to their bases, so that the reads of those bases
    // reach the constant array.
    auto over_equal_const = [this, &const_classes](const Term* chain) {
        const Term* bottom = chain_bottom(*mgr_, chain);
        if (const_base_.find(bottom) != const_base_.end()) {
            return false;
        }
        const Term* below = euf_->get_representative(bottom);
        return below && const_classes.find(below) != const_classes.end();
    };
    TermSet over_const_classes;
    for (const auto& w : writes_) {
        const Term* r = euf_->get_representative(w.first);
        if (r && over_equal_const(w.first)) {
            over_const_classes.insert(r);
        }
    }
    for (const auto& entry : table) {
        const Term* t = entry.first;
        if (stratified) {
            log(level1_, "ARRs") << "a: " << outshallowterm{mgr_, t} << endlog;
        }
        const Term* r = euf_->get_representative(t);
        if (!r) {
            continue;
        }
        const bool later = --remaining[r] > 0;
        // A walk that reached the representative as an array inside an
        // index or an element took none of the class's chains: a class
        // counts as pulled only once its own walks ran. A class with a
        // constant array is pulled too: the constant fixes every index of
        // the writes' bases, which the class's own walk adds.
        const bool shared = later;
        const bool constant = const_classes.find(r) != const_classes.end();
        if ((shared || constant) && pulled_classes_.find(r) == pulled_classes_.end()) {
            if (stratified) {
                pull_nonlinear_strat(t);
            } else {
                pull_nonlinear(t);
            }
        }
    }
    std::vector<const Term*> members;
    for (const Term* r : over_const_classes) {
        if (pulled_classes_.find(r) != pulled_classes_.end()) {
            continue;
        }
        euf_->get_congruence_class(r, members);
        for (const Term* m : members) {
            if (!mgr_->is_array_write(m->get_symbol(), nullptr, nullptr)) {
                continue;
            }
            if (over_equal_const(m)) {
                continue;
            }
            const Term* x = m;
            for (; mgr_->is_array_write(x->get_symbol(), nullptr, nullptr); x = x->get_child(0)) {
                nonlinear_.insert(x);
            }
            nonlinear_.insert(x);
        }
    }
}

// The walks from the members of t's class, then from the members of the
// classes of the base arrays that end their chains: a base array equal to a
// write goes on down that write's chain.
template <class Visitor> void Solver::pull_class(const Term* t) {
    std::vector<const Term*> pending{t};
    std::vector<const Term*> members;
    while (!pending.empty()) {
        const Term* x = pending.back();
        pending.pop_back();
        const Term* r = euf_->get_representative(x);
        if (!pulled_classes_.insert(r ? r : x).second) {
            continue;
        }
        euf_->get_congruence_class(x, members);
        for (const Term* m : members) {
            // Marks of its own, cleared after each member.
            nonlinear_bases_.clear();
            Visitor callback(this, m);
            TermVisitor<Visitor> walk(&callback, true);
            walk.visit(m, true);
            pending.insert(pending.end(), nonlinear_bases_.begin(), nonlinear_bases_.end());
        }
    }
    nonlinear_bases_.clear();
}

void Solver::pull_nonlinear(const Term* t) {
    pull_class<ArrNonlinearVisitor>(t);
}

void Solver::pull_nonlinear_strat(const Term* t) {
    pull_class<ArrNonlinearStratVisitor>(t);
}

// ---- Sort strata ----------------------------------------------------------------------

bool Solver::preceq(const Term* x, const Term* y) const {
    const DataType* sx = x->get_symbol()->get_output_type();
    const DataType* sy = y->get_symbol()->get_output_type();
    if (sx == sy) {
        return true;
    }
    auto fx = sorts_.find(sx);
    auto fy = sorts_.find(sy);
    if (fx == sorts_.end() || fy == sorts_.end()) {
        return false;
    }
    return fx->second.stratum <= fy->second.stratum;
}

void Solver::record_sort(const DataType* sort, const DataType* index, const DataType* element) {
    auto found = sorts_.find(sort);
    if (found != sorts_.end() && found->second.count > 0) {
        ++found->second.count;
        return;
    }
    const std::uint64_t stratum = ++next_sort_id_;
    sorts_[sort].stratum = stratum;
    sorts_[sort].holds_parts = true;
    for (const DataType* part : {index, element}) {
        ArrSort& entry = sorts_[part];
        if (entry.count > 0) {
            ++entry.count;
        } else {
            entry.count = 1;
            entry.stratum = stratum;
        }
    }
    ++sorts_[sort].count;
}

void Solver::lower_sort(const DataType* sort) {
    auto found = sorts_.find(sort);
    if (found == sorts_.end() || --found->second.count > 0) {
        return;
    }
    const bool holds_parts = found->second.holds_parts;
    sorts_.erase(sort);
    const DataType* index = nullptr;
    const DataType* element = nullptr;
    if (holds_parts && mgr_->is_array_type(sort, &index, &element)) {
        lower_sort(index);
        lower_sort(element);
    }
}

bool Solver::remove_sort(const Term* t) {
    const DataType* sort = t->get_symbol()->get_output_type();
    if (sorts_.find(sort) == sorts_.end()) {
        return false;
    }
    lower_sort(sort);
    return true;
}

} // namespace arr
} // namespace zent
