// The axiom-instantiation engine's lemma generators, their filters and the
// sets that keep every instance unique.
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrsolver.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/terminationtest.h"

#include <algorithm>

namespace zent {
namespace arr {

namespace {

// Takes back the records a generator put into an instantiated set when the
// termination test stops it, so that the next check makes them again.
template <class Record> class InsertedRecords {
public:
    explicit InsertedRecords(hsh::HashSet<Record, Solver::ArrLemma_hasher>& set) : set_(set) {}
    ~InsertedRecords() {
        if (!done_) {
            for (const Record& r : added_) {
                set_.erase(r);
            }
        }
    }
    InsertedRecords(const InsertedRecords&) = delete;
    InsertedRecords& operator=(const InsertedRecords&) = delete;
    // True when the record is new to the set.
    bool insert(const Record& r) {
        if (!set_.insert(r).second) {
            return false;
        }
        added_.push_back(r);
        return true;
    }
    void keep() { done_ = true; }

private:
    hsh::HashSet<Record, Solver::ArrLemma_hasher>& set_;
    std::vector<Record> added_;
    bool done_ = false;
};

} // namespace

void Solver::poll() const {
    if (termination_test_) {
        (*termination_test_)();
    }
}

const Term* Solver::rep(const Term* t) const {
    return euf_->get_representative(t);
}

std::uint64_t Solver::limit_of(int max) const {
    return config_->lazy_lemmas && max != 0 ? static_cast<std::uint64_t>(max) : 0;
}

// ---- Write lemmas -------------------------------------------------------------------

bool Solver::generate_write_lemmas(std::vector<WriteLemma>& out) {
    poll();
    out.clear();
    if (arrays_.size() == 0) {
        return false;
    }
    // Every write still has its lemma.
    if (write_scan_valid_ && write_scan_array_changes_ == array_changes_) {
        return false;
    }
    write_scan_valid_ = false;
    const std::uint64_t limit = limit_of(config_->max_wr_lemmas);
    InsertedRecords<WriteLemma> inserted(write_lemmas_);
    bool complete = true;
    for (const auto& w : writes_) {
        const WriteLemma rec{w.first, w.first->get_child(1)};
        if (inserted.insert(rec)) {
            out.push_back(rec);
            if (limit != 0 && out.size() >= limit) {
                complete = false;
                break;
            }
        }
    }
    inserted.keep();
    write_scan_valid_ = complete;
    write_scan_array_changes_ = array_changes_;
    return !out.empty();
}

// ---- Constant-array lemmas ------------------------------------------------------------

const Term* chain_bottom(const TermManager& tm, const Term* t) {
    while (tm.is_array_write(t->get_symbol(), nullptr, nullptr)) {
        t = t->get_child(0);
    }
    return t;
}

namespace {

std::uint64_t chain_writes(const TermManager& tm, const Term* t) {
    std::uint64_t n = 0;
    while (tm.is_array_write(t->get_symbol(), nullptr, nullptr)) {
        ++n;
        t = t->get_child(0);
    }
    return n;
}

} // namespace

bool writes_may_cover(const TermManager& tm, const Term* x, const Term* y) {
    const DataType* index = nullptr;
    if (!tm.is_array_type(x->get_symbol()->get_output_type(), &index, nullptr)) {
        return false;
    }
    if (index == tm.get_integer_type() || index == tm.get_rational_type()) {
        return false;
    }
    const long writes = static_cast<long>(chain_writes(tm, x) + chain_writes(tm, y));
    QNumber count;
    if (tm.is_finite_domain_type(index, &count) || tm.is_fp_type(index, nullptr, nullptr)) {
        return !(QNumber(writes) < count);
    }
    // An uninterpreted index sort may have as few values as there are
    // writes, but it has one at least.
    return writes > 0;
}

bool Solver::generate_const_lemmas(std::vector<ConstLemma>& out) {
    poll();
    out.clear();
    undecided_pairs_.clear();
    if (consts_.size() == 0) {
        return false;
    }
    InsertedRecords<ConstLemma> inserted(const_lemmas_);
    std::vector<const Term*> members;
    for (const auto& entry : consts_) {
        const Term* c = entry.first;
        const Term* v = c->get_child(0);
        const Term* rv = rep(v);
        euf_->get_congruence_class(c, members);
        for (const Term* x : members) {
            auto reads = reads_map_.find(x);
            if (x == c || reads == reads_map_.end()) {
                continue;
            }
            for (const auto& r : reads->second) {
                if (rep(r.first) == rv) {
                    continue;
                }
                const ConstLemma rec = x->get_id() < c->get_id() ? ConstLemma{x, c, r.first, v}
                                                                 : ConstLemma{c, x, v, r.first};
                if (inserted.insert(rec)) {
                    out.push_back(rec);
                }
            }
        }
    }
    for (const auto& entry : const_base_) {
        const Term* t = entry.first;
        const Term* v = entry.second->get_child(0);
        const Term* rv = rep(v);
        euf_->get_congruence_class(t, members);
        for (const Term* x : members) {
            auto base = const_base_.find(x);
            if (x == t || base == const_base_.end()) {
                continue;
            }
            const Term* v2 = base->second->get_child(0);
            if (rep(v2) == rv) {
                continue;
            }
            // Writes that cover every index make arrays over different
            // bases equal; the pair is then left to the final check.
            if (writes_may_cover(*mgr_, x, t)) {
                undecided_pairs_.emplace_back(x, t);
                continue;
            }
            const ConstLemma rec =
                x->get_id() < t->get_id() ? ConstLemma{x, t, v2, v} : ConstLemma{t, x, v, v2};
            if (inserted.insert(rec)) {
                out.push_back(rec);
            }
        }
    }
    std::vector<ConstLemma> rebased;
    collect_rebased_chains(rebased, false);
    collect_unwritten_bases(rebased);
    for (const ConstLemma& rec : rebased) {
        if (inserted.insert(rec)) {
            out.push_back(rec);
        }
    }
    inserted.keep();
    return !out.empty();
}

bool Solver::generate_chain_lemmas(std::vector<ConstLemma>& out) {
    poll();
    out.clear();
    if (consts_.size() == 0) {
        return false;
    }
    std::vector<ConstLemma> rebased;
    collect_rebased_chains(rebased, true);
    InsertedRecords<ConstLemma> inserted(const_lemmas_);
    for (const ConstLemma& rec : rebased) {
        if (inserted.insert(rec)) {
            out.push_back(rec);
        }
    }
    inserted.keep();
    return !out.empty();
}

// A write chain over an array y that is equal to a constant array c only in
// the current classes has no constant base of its own, so the pairs above
// never compare it with the constant arrays of its class. The record
// {y, c, chain, chain over c} says that the chain written over c instead is
// the same array when y = c; that chain has a constant base. Where y's class
// holds no constant array, c is a write chain over one (constant_chain_of).
// Across chains, a class may hold two write chains over bases equal to
// constant arrays of different values, or one of them over a base that is
// equal to a constant array outside the indices of another chain over it
// (collect_unwritten_bases): rebased, the chain meets the other's constant
// value there.
void Solver::collect_rebased_chains(std::vector<ConstLemma>& out, bool across_chains) {
    // The chain over a constant array equal to each bottom's class, found
    // once per class.
    hsh::HashMap<const Term*, const Term*> chain_of_class;
    auto chain_over_constant = [this, &chain_of_class](const Term* y) {
        const Term* ry = rep(y);
        auto known = chain_of_class.find(ry ? ry : y);
        if (known != chain_of_class.end()) {
            return known->second;
        }
        hsh::HashSet<const Term*> visited;
        const Term* c = constant_chain_of(y, visited);
        chain_of_class.insert({ry ? ry : y, c});
        return c;
    };
    auto value_under = [this](const Term* chain) {
        return rep(chain_bottom(*mgr_, chain)->get_child(0));
    };
    // The constant values of the chains over each bottom's class whose own
    // class holds a constant array, or a chain over one.
    hsh::HashMap<const Term*, std::vector<const Term*>> unwritten_values;
    std::vector<const Term*> members;
    for (const auto& w : writes_) {
        const Term* t = w.first;
        const Term* ry = rep(chain_bottom(*mgr_, t));
        if (!across_chains || !ry || const_base_.find(t) != const_base_.end()) {
            continue;
        }
        euf_->get_congruence_class(t, members);
        for (const Term* m : members) {
            auto base = const_base_.find(m);
            const Term* constant = consts_.find(m) != consts_.end() ? m
                                   : base != const_base_.end()      ? base->second
                                                                    : nullptr;
            if (constant) {
                unwritten_values[ry].push_back(rep(constant->get_child(0)));
                break;
            }
        }
    }
    for (const auto& w : writes_) {
        const Term* t = w.first;
        if (const_base_.find(t) != const_base_.end()) {
            continue;
        }
        const Term* y = chain_bottom(*mgr_, t);
        const Term* c = chain_over_constant(y);
        if (!c) {
            continue;
        }
        // Only where the chain's class holds an array over another value.
        const Term* rv = value_under(c);
        euf_->get_congruence_class(t, members);
        bool differs = false;
        for (const Term* x : members) {
            if (differs) {
                break;
            }
            auto base = const_base_.find(x);
            const Term* constant = base != const_base_.end()          ? base->second
                                   : consts_.find(x) != consts_.end() ? x
                                                                      : nullptr;
            if (constant) {
                differs = rep(constant->get_child(0)) != rv;
                continue;
            }
            if (!across_chains || x == t ||
                !mgr_->is_array_write(x->get_symbol(), nullptr, nullptr)) {
                continue;
            }
            const Term* bottom = chain_bottom(*mgr_, x);
            const Term* other = chain_over_constant(bottom);
            differs = other && value_under(other) != rv;
            const Term* rb = rep(bottom);
            auto values = rb ? unwritten_values.find(rb) : unwritten_values.end();
            if (!differs && values != unwritten_values.end()) {
                for (const Term* v : values->second) {
                    differs = differs || v != rv;
                }
            }
        }
        if (!differs) {
            continue;
        }
        const Term* rebased = rebase_chain(t, c);
        if (rebased == t) {
            continue;
        }
        out.push_back(y->get_id() < c->get_id() ? ConstLemma{y, c, t, rebased}
                                                : ConstLemma{c, y, rebased, t});
    }
}

// A write chain t over a base y without a constant array, equal to a
// constant array c, or to a write chain over one, in the current classes:
// y agrees with c outside the chain's indices. Where another chain over y's
// class is equal to a constant array over another value, the record
// {t, c, y, u} says that y is then u, c written at each index of the chain
// with y's own element there; u has the constant base c, so the pairs above
// compare the two constant values.
void Solver::collect_unwritten_bases(std::vector<ConstLemma>& out) {
    struct Chain {
        const Term* write;
        const Term* base;
        const Term* equal;     // a constant array or a chain over one
        const Term* constant;  // the constant array under `equal`
    };
    std::vector<Chain> chains;
    std::vector<const Term*> members;
    for (const auto& w : writes_) {
        const Term* t = w.first;
        if (const_base_.find(t) != const_base_.end()) {
            continue;
        }
        euf_->get_congruence_class(t, members);
        const Term* equal = nullptr;
        const Term* constant = nullptr;
        for (const Term* m : members) {
            if (consts_.find(m) != consts_.end()) {
                equal = constant = m;
                break;
            }
            auto base = const_base_.find(m);
            if (!equal && base != const_base_.end()) {
                equal = m;
                constant = base->second;
            }
        }
        if (equal) {
            chains.push_back({t, chain_bottom(*mgr_, t), equal, constant});
        }
    }
    for (const Chain& one : chains) {
        const Term* ry = rep(one.base);
        const Term* rv = rep(one.constant->get_child(0));
        bool differs = false;
        for (const Chain& other : chains) {
            if (differs || !ry || rep(other.constant->get_child(0)) == rv) {
                continue;
            }
            hsh::HashSet<const Term*> visited;
            differs = reaches_class(other.base, ry, visited);
        }
        if (!differs) {
            continue;
        }
        const Term* u = one.equal;
        std::vector<const Term*> indices;
        for (const Term* t = one.write; mgr_->is_array_write(t->get_symbol(), nullptr, nullptr);
             t = t->get_child(0)) {
            indices.push_back(t->get_child(1));
        }
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
            u = mgr_->make_array_write(u, *it, mgr_->make_array_read(one.base, *it));
        }
        const Term* t = one.write;
        const Term* c = one.equal;
        out.push_back(t->get_id() < c->get_id() ? ConstLemma{t, c, one.base, u}
                                                : ConstLemma{c, t, u, one.base});
    }
}

// A term equal to y in the current classes that is a constant array or a
// write chain over one: a constant array of y's class; else the chain of
// y's class over a constant array of fewest writes; else a chain of y's
// class over another class, rebased onto what that class has. Null when
// none is found; `visited` holds the classes already walked.
const Term* Solver::constant_chain_of(const Term* y, hsh::HashSet<const Term*>& visited) {
    const Term* ry = rep(y);
    if (!visited.insert(ry ? ry : y).second) {
        return nullptr;
    }
    std::vector<const Term*> members;
    euf_->get_congruence_class(y, members);
    const Term* c = nullptr;
    for (const Term* m : members) {
        if (consts_.find(m) != consts_.end()) {
            return m;
        }
    }
    std::uint64_t fewest = 0;
    for (const Term* m : members) {
        const std::uint64_t n = chain_writes(*mgr_, m);
        if (const_base_.find(m) != const_base_.end() && (!c || n < fewest)) {
            c = m;
            fewest = n;
        }
    }
    if (c) {
        return c;
    }
    for (const Term* m : members) {
        if (!mgr_->is_array_write(m->get_symbol(), nullptr, nullptr)) {
            continue;
        }
        const Term* bottom = chain_bottom(*mgr_, m);
        if (const Term* below = constant_chain_of(bottom, visited)) {
            return rebase_chain(m, below);
        }
    }
    return nullptr;
}

// Whether the class of t is the class ry, or a write chain of t's class
// has its bottom in a class that reaches ry.
bool Solver::reaches_class(const Term* t, const Term* ry, hsh::HashSet<const Term*>& visited) {
    const Term* rt = rep(t);
    if (rt == ry) {
        return true;
    }
    if (!visited.insert(rt ? rt : t).second) {
        return false;
    }
    std::vector<const Term*> members;
    euf_->get_congruence_class(t, members);
    for (const Term* m : members) {
        if (!mgr_->is_array_write(m->get_symbol(), nullptr, nullptr)) {
            continue;
        }
        const Term* bottom = chain_bottom(*mgr_, m);
        if (reaches_class(bottom, ry, visited)) {
            return true;
        }
    }
    return false;
}

const Term* Solver::rebase_chain(const Term* t, const Term* base) {
    if (!mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
        return base;
    }
    return mgr_->make_array_write(rebase_chain(t->get_child(0), base), t->get_child(1),
                                  t->get_child(2));
}

// An undecided pair gets one read at a fresh index of the write in it: the
// read-over-write and constant-array lemmas over that read make the two
// constant values equal unless the fresh index is one of the written ones.
// The pair stays undecided; the read only steers the search away from it.
bool Solver::generate_probe_lemmas(std::vector<RoWLemma>& out) {
    out.clear();
    for (const auto& p : undecided_pairs_) {
        const Term* r = rep(p.first);
        if (!r || r != rep(p.second)) {
            continue;
        }
        const Term* w =
            mgr_->is_array_write(p.first->get_symbol(), nullptr, nullptr) ? p.first : p.second;
        if (!mgr_->is_array_write(w->get_symbol(), nullptr, nullptr) || !probed_.insert(w).second) {
            continue;
        }
        const DataType* index_type = w->get_child(1)->get_symbol()->get_output_type();
        const std::string name = "._fresh_probe_idx_" + std::to_string(probed_.size());
        const Term* d = mgr_->make_constant(mgr_->make_symbol(name, index_type));
        const RoWLemma rec{w, d};
        if (row_lemmas_.insert(rec).second) {
            out.push_back(rec);
        }
    }
    return !out.empty();
}

bool Solver::has_undecided_pair() const {
    for (const auto& p : undecided_pairs_) {
        const Term* r = rep(p.first);
        if (r && r == rep(p.second)) {
            return true;
        }
    }
    return false;
}

// ---- Read-over-write lemmas -------------------------------------------------------------

bool Solver::generate_row_lemmas(std::vector<RoWLemma>& out) {
    out.clear();
    if (arrays_.size() == 0) {
        return false;
    }
    std::uint64_t budget = limit_of(config_->max_row_lemmas);
    const bool limited = budget != 0;
    const bool again = !limited && row_scan_reusable();
    std::vector<const Term*> rescan;
    if (again) {
        rescan = writes_to_rescan();
        if (config_->enable_nonlinear) {
            // The set is what the last computation made of the same classes.
            ++stats_.nonlinear_execs;
        }
    } else if (config_->enable_nonlinear) {
        if (config_->enable_nonlinear_strat) {
            compute_nonlinear_strat();
        } else {
            compute_nonlinear();
        }
    }
    row_scan_.valid = false;
    hsh::HashSet<RoWLemma, ArrLemma_hasher> seen;
    if (!again) {
        for (const RoWLemma& l : row_lemmas_) {
            const Term* r = rep(l.index);
            seen.insert({l.write, r ? r : l.index});
        }
    }
    InsertedRecords<RoWLemma> inserted(row_lemmas_);
    std::uint64_t total = 0;
    std::uint64_t skipped = 0;
    // Lowers the budget by n; false when it is used up.
    auto spend = [&budget, limited](std::uint64_t n) {
        if (!limited) {
            return true;
        }
        if (budget <= n) {
            return false;
        }
        budget -= n;
        return true;
    };
    // False when the budget is used up.
    auto generate = [&](const Term* w) {
        poll();
        if (again) {
            add_seen_records(w, seen);
        }
        const Term* a = w->get_child(0);
        if (!config_->enable_nonlinear || nonlinear_.find(a) != nonlinear_.end()) {
            const std::uint64_t n = row_lemmas_of(w, a, out, seen, inserted, budget);
            stats_.row_type1_added += n;
            total += n;
            if (!spend(n)) {
                return false;
            }
        } else {
            ++stats_.nonlinear_impact;
            ++skipped;
        }
        const std::uint64_t n = row_lemmas_of(w, w, out, seen, inserted, budget);
        stats_.row_type2_added += n;
        total += n;
        return spend(n);
    };
    if (again) {
        if (!writes_.empty()) {
            poll();
        }
        for (const Term* w : rescan) {
            generate(w);
        }
        // The others skip it as they did last time.
        stats_.nonlinear_impact += row_scan_.outside_nonlinear - skipped;
        skipped = row_scan_.outside_nonlinear;
    } else {
        for (const auto& entry : writes_) {
            if (!generate(entry.first)) {
                break;
            }
        }
    }
    inserted.keep();
    if (!limited) {
        keep_row_scan(!again, skipped);
    }
    return total > 0;
}

bool Solver::row_scan_reusable() const {
    return row_scan_.valid && row_scan_.array_changes == array_changes_ &&
           row_scan_.euf_changes == euf_->get_watched_changes() &&
           row_scan_.nonlinear == config_->enable_nonlinear && !config_->enable_nonlinear_strat;
}

std::vector<const Term*> Solver::writes_to_rescan() {
    TermSet chosen;
    auto choose = [this, &chosen](const Term* w) {
        if (writes_.find(w) != writes_.end()) {
            chosen.insert(w);
        }
    };
    for (const Term* w : row_scan_.dropped) {
        choose(w);
    }
    // A new read of x reaches the writes of x's class, and those over an
    // array of the class whose first step runs.
    std::vector<const Term*> members;
    for (const Term* x : row_scan_.new_read_arrays) {
        euf_->get_congruence_class(x, members);
        if (members.empty()) {
            members.push_back(x);
        }
        for (const Term* m : members) {
            choose(m);
            auto lifting = row_scan_.lifting.find(m);
            if (lifting != row_scan_.lifting.end()) {
                for (const Term* w : lifting->second) {
                    choose(w);
                }
            }
        }
    }
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, const Term*>> placed;
    for (const Term* w : chosen) {
        placed.emplace_back(writes_.iteration_position(w), w);
    }
    std::sort(placed.begin(), placed.end());
    std::vector<const Term*> order;
    for (const auto& p : placed) {
        order.push_back(p.second);
    }
    return order;
}

void Solver::add_seen_records(const Term* w, hsh::HashSet<RoWLemma, ArrLemma_hasher>& seen) {
    auto found = row_scan_.indices.find(w);
    if (found == row_scan_.indices.end()) {
        return;
    }
    std::vector<const Term*>& indices = found->second;
    std::size_t kept = 0;
    for (const Term* j : indices) {
        if (row_lemmas_.find({w, j}) == row_lemmas_.end()) {
            continue;
        }
        indices[kept++] = j;
        const Term* r = rep(j);
        seen.insert({w, r ? r : j});
    }
    indices.resize(kept);
}

void Solver::keep_row_scan(bool full, std::uint64_t outside_nonlinear) {
    RowScan& scan = row_scan_;
    if (full) {
        scan.lifting.clear();
        for (const auto& entry : writes_) {
            const Term* w = entry.first;
            const Term* a = w->get_child(0);
            if (!config_->enable_nonlinear || nonlinear_.find(a) != nonlinear_.end()) {
                scan.lifting[a].push_back(w);
            }
        }
        scan.indices.clear();
        for (const RoWLemma& l : row_lemmas_) {
            scan.indices[l.write].push_back(l.index);
        }
        scan.outside_nonlinear = outside_nonlinear;
        scan.nonlinear = config_->enable_nonlinear;
    }
    scan.array_changes = array_changes_;
    scan.euf_changes = euf_->get_watched_changes();
    scan.new_read_arrays.clear();
    scan.dropped.clear();
    scan.valid = true;
}

void Solver::note_row_change(std::vector<const Term*>& changes, const Term* t) {
    if (!row_scan_.valid) {
        return;
    }
    changes.push_back(t);
    if (changes.size() > arrays_.size()) {
        row_scan_.valid = false;
        row_scan_.new_read_arrays.clear();
        row_scan_.dropped.clear();
    }
}

std::uint64_t Solver::generate_row_lemmas(const Term* w, const Term* b, std::vector<RoWLemma>& out,
                                          hsh::HashSet<RoWLemma, ArrLemma_hasher>& seen,
                                          std::uint64_t budget) {
    InsertedRecords<RoWLemma> inserted(row_lemmas_);
    const std::uint64_t n = row_lemmas_of(w, b, out, seen, inserted, budget);
    inserted.keep();
    return n;
}

template <class Inserted>
std::uint64_t Solver::row_lemmas_of(const Term* w, const Term* b, std::vector<RoWLemma>& out,
                                    hsh::HashSet<RoWLemma, ArrLemma_hasher>& seen,
                                    Inserted& inserted, std::uint64_t budget) {
    const Term* i = w->get_child(1);
    std::uint64_t n = 0;
    std::vector<const Term*> members;
    euf_->get_congruence_class(b, members);
    if (members.empty()) {
        members.push_back(b);
    }
    for (const Term* x : members) {
        auto reads = reads_map_.find(x);
        if (reads == reads_map_.end()) {
            continue;
        }
        for (const auto& r : reads->second) {
            const Term* j = r.first->get_child(1);
            if (!euf_->has_node(j)) {
                continue;
            }
            const Term* rj = rep(j);
            if (rj == i) {
                continue;
            }
            const RoWLemma rec{w, rj};
            if (!seen.insert(rec).second) {
                continue;
            }
            out.push_back(rec);
            inserted.insert(rec);
            // Its class may change the records that count as made.
            euf_->watch(rj);
            row_scan_.indices[w].push_back(rj);
            ++n;
            if (budget != 0 && n >= budget) {
                return n;
            }
        }
    }
    return n;
}

// ---- Extensionality lemmas ------------------------------------------------------------------

bool Solver::generate_ext_lemmas(std::vector<ExtLemma>& out,
                                 const std::function<bool(const ExtLemma&)>& ignored,
                                 const std::function<bool(const Term*)>& loose) {
    poll();
    out.clear();
    if (arrays_.size() == 0) {
        return false;
    }
    compute_bowtie_relation();
    hsh::HashSet<ExtLemma, ArrLemma_hasher> seen;
    for (const ExtLemma& l : ext_lemmas_) {
        const Term* x = rep(l.first);
        const Term* y = rep(l.second);
        // A record whose arrays the equality solver has lost stays as it is.
        x = x ? x : l.first;
        y = y ? y : l.second;
        seen.insert(y->get_id() < x->get_id() ? ExtLemma{y, x, {}} : ExtLemma{x, y, {}});
    }
    bool made = false;
    try {
        made = do_generate_ext_lemmas(out, seen, false, ignored, loose);
        if (!made) {
            made = do_generate_ext_lemmas(out, seen, true, ignored, loose);
        }
    } catch (...) {
        for (const ExtLemma& l : out) {
            ext_lemmas_.erase(l);
        }
        throw;
    }
    return made;
}

bool Solver::do_generate_ext_lemmas(std::vector<ExtLemma>& out,
                                    hsh::HashSet<ExtLemma, ArrLemma_hasher>& seen, bool cross,
                                    const std::function<bool(const ExtLemma&)>& ignored,
                                    const std::function<bool(const Term*)>& loose) {
    const std::uint64_t limit = limit_of(config_->max_ext_lemmas);
    if (config_->enable_ext_arg || config_->enable_foreign) {
        ext_args_.clear();
        for (const auto& entry : uf_args_) {
            const Term* r = rep(entry.first);
            if (!r) {
                continue;
            }
            ArgPositions& apps = ext_args_[r];
            for (const auto& app : entry.second) {
                apps.insert(app);
            }
        }
    }
    const int mode = (config_->enable_ext_arg ? 1 : 0) + (config_->enable_foreign ? 16 : 0);
    std::uint64_t count = 0;
    std::vector<const Term*> arrays;
    arrays.reserve(arrays_.size());
    for (const auto& a : arrays_) {
        arrays.push_back(a.first);
    }
    for (std::size_t ia = 0; ia < arrays.size(); ++ia) {
        poll();
        const Term* ra = rep(arrays[ia]);
        // An array the equality solver does not know takes no part.
        if (!ra) {
            continue;
        }
        const DataType* sort = arrays[ia]->get_symbol()->get_output_type();
        for (std::size_t ib = ia + 1; ib < arrays.size(); ++ib) {
            // Arrays of two sorts are never equal: their equality is no term.
            if (arrays[ib]->get_symbol()->get_output_type() != sort) {
                continue;
            }
            const Term* rb = rep(arrays[ib]);
            if (!rb) {
                continue;
            }
            const bool swap = rb->get_id() < ra->get_id();
            ExtLemma rec{swap ? rb : ra, swap ? ra : rb, {}};
            const Term* bx = bowtie_representative(rec.first);
            if (bx != bowtie_representative(rec.second)) {
                const DataType* index = nullptr;
                is_array(bx, &index);
                if (!cross || !(mgr_->is_finite_domain_type(index, nullptr) || model_computer_)) {
                    continue;
                }
            }
            if (!seen.insert(rec).second) {
                continue;
            }
            if (config_->enable_witness && find_witness(ra, rb, loose)) {
                continue;
            }
            if (euf_->unmergeable_terms(ra, rb)) {
                ext_lemmas_.insert(rec);
                out.push_back(rec);
                // Arrays that functions are applied to must differ wherever
                // the applications do, whatever the polarity of the atoms
                // that keep them apart: their record carries no disequality
                // for the front to filter on.
                if (config_->enable_ext_polarity && !is_function_argument(ra) &&
                    !is_function_argument(rb)) {
                    log(level1_, "ARRs") << "collect_disequalities" << endlog;
                    euf_->collect_disequalities(ra, rb, out.back().diseqs);
                }
                if (!ignored || !ignored(out.back())) {
                    ++count;
                }
                continue;
            }
            if (ra == rb) {
                continue;
            }
            bool pass = true;
            if (mode == 1) {
                pass = check_ext_arg_condition(ra, rb);
            } else if (mode == 16) {
                pass = check_foreign(ra, rb);
            } else if (mode == 17) {
                pass = check_foreign(ra, rb) && check_ext_arg_condition(ra, rb);
            }
            if (pass) {
                ext_lemmas_.insert(rec);
                out.push_back(rec);
                ++count;
                if (limit != 0 && count >= limit) {
                    return true;
                }
            }
        }
    }
    return count > 0;
}

// ---- Filters ----------------------------------------------------------------------------

bool Solver::is_function_argument(const Term* rep) const {
    std::vector<const Term*> members;
    euf_->get_congruence_class(rep, members);
    for (const Term* m : members) {
        auto found = uf_args_.find(m);
        if (found != uf_args_.end() && found->second.size() != 0) {
            return true;
        }
    }
    return false;
}

bool Solver::check_ext_arg_condition(const Term* a, const Term* b) {
    ++stats_.ext_arg_execs;
    auto fa = ext_args_.find(a);
    auto fb = ext_args_.find(b);
    if (fa != ext_args_.end() && fb != ext_args_.end() && fa->second.size() != 0 &&
        fb->second.size() != 0) {
        for (const auto& p1 : fa->second) {
            for (const auto& p2 : fb->second) {
                std::int64_t s1 = 0;
                std::int64_t s2 = 0;
                if (!euf_->get_node_symbol_id(p1.first, s1)) {
                    s1 = 0;
                }
                if (!euf_->get_node_symbol_id(p2.first, s2)) {
                    s2 = 0;
                }
                if (s1 != s2 || p1.second != p2.second) {
                    continue;
                }
                const Term* t1 = p1.first;
                const Term* t2 = p2.first;
                bool same = t1->get_arity() == t2->get_arity();
                for (std::uint64_t q = 0; same && q < t1->get_arity(); ++q) {
                    if (q != p1.second) {
                        same = bowtie_representative(t1->get_child(q)) ==
                               bowtie_representative(t2->get_child(q));
                    }
                }
                if (same) {
                    return true;
                }
            }
        }
    }
    ++stats_.ext_arg_impact;
    return false;
}

bool Solver::check_foreign(const Term* a, const Term* b) {
    ++stats_.foreign_execs;
    if (ext_args_.find(a) != ext_args_.end() && ext_args_.find(b) != ext_args_.end()) {
        return true;
    }
    ++stats_.foreign_impact;
    return false;
}

bool Solver::find_witness(const Term* a, const Term* b,
                          const std::function<bool(const Term*)>& loose) {
    ++stats_.wit_execs;
    auto collect = [this](const Term* x, TermSet& out) {
        std::vector<const Term*> members;
        euf_->get_congruence_class(x, members);
        for (const Term* m : members) {
            auto reads = reads_map_.find(m);
            if (reads != reads_map_.end()) {
                for (const auto& r : reads->second) {
                    out.insert(r.first);
                }
            }
        }
    };
    TermSet ra;
    TermSet rb;
    collect(a, ra);
    collect(b, rb);
    const bool found = unmergeable_indicies(ra, rb, nullptr, nullptr, loose);
    if (found) {
        ++stats_.wit_impact;
    }
    return found;
}

bool Solver::unmergeable_indicies(const TermSet& reads_a, const TermSet& reads_b,
                                  const Term** out_a, const Term** out_b,
                                  const std::function<bool(const Term*)>& loose) {
    bool result = false;
    if (reads_a.size() != 0 && reads_b.size() != 0) {
        for (const Term* r1 : reads_a) {
            poll();
            const Term* k = rep(r1->get_child(1));
            for (const Term* r2 : reads_b) {
                if (rep(r2->get_child(1)) == k && euf_->unmergeable_terms(r1, r2)) {
                    if (loose) {
                        const euf::Solver::ConflictRecord& why = euf_->get_conflict_record();
                        if (!why.numeric && (!why.atom || loose(why.atom))) {
                            continue;
                        }
                    }
                    if (out_a) {
                        *out_a = r1;
                    }
                    if (out_b) {
                        *out_b = r2;
                    }
                    result = true;
                }
            }
        }
    }
    log(level2_, "ARRs") << "unmergeable indicies: " << std::boolalpha << result << std::noboolalpha
                         << endlog;
    return result;
}

} // namespace arr
} // namespace zent
