// The complete check of the lemmas-on-demand array engine: the model of
// the other theories, the propagation of reads, and the refinement lemmas.
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrmodelcomputer.h"
#include "zentrov/theory/arr/arrsolver.h"
#include "zentrov/theory/arr/arrsolverlod.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/sortimpl.h"

#include <algorithm>

namespace zent {
namespace arr {

namespace {

// Computes model values bottom-up; its marks persist between walks.
class ModelEvaluator {
public:
    ModelEvaluator(TermManager* mgr, ModelComputer* computer,
                   hsh::HashMap<const Term*, const Term*>* cache)
        : mgr_(mgr), computer_(computer), cache_(cache) {}

    VisitAnswer visit(const Term* y, bool previsit) {
        const bool ite = mgr_->is_term_ite(y->get_symbol(), nullptr);
        if (previsit) {
            return ite ? SKIP_CHILDREN : VISIT_CHILDREN;
        }
        if (cache_->find(y) != cache_->end()) {
            return VISIT_CHILDREN;
        }
        const Symbol* s = y->get_symbol();
        const Term* v = nullptr;
        if (mgr_->is_number(s, nullptr) || s == mgr_->get_true_symbol() ||
            s == mgr_->get_false_symbol()) {
            v = y;
        } else {
            const Term* m = (*computer_)(y);
            if (m) {
                v = m;
            } else if (ite) {
                v = y;
            } else {
                std::vector<const Term*> args;
                for (std::uint64_t k = 0; k < y->get_arity(); ++k) {
                    auto found = cache_->find(y->get_child(k));
                    args.push_back(found == cache_->end() ? y->get_child(k) : found->second);
                }
                v = args.empty() ? y : mgr_->make_term(s, args);
            }
        }
        (*cache_)[y] = v;
        return VISIT_CHILDREN;
    }

private:
    TermManager* mgr_;
    ModelComputer* computer_;
    hsh::HashMap<const Term*, const Term*>* cache_;
};

} // namespace

bool ArraySolverLOD::build_internal_model() {
    model_values.clear();
    evaluated.assign(evaluated.size(), false);
    if (!model_computer) {
        throw Exception("array check without a model computer");
    }
    return model_computer->compute();
}

const Term* ArraySolverLOD::compute_model_value(const Term* x,
                                                hsh::HashMap<const Term*, const Term*>& cache) {
    if (!model_computer) {
        return x;
    }
    auto found = cache.find(x);
    if (found != cache.end()) {
        return found->second;
    }
    ModelEvaluator callback(mgr, model_computer, &cache);
    TermVisitor<ModelEvaluator> walk(&callback, true, &evaluated);
    walk.visit(x, false);
    found = cache.find(x);
    return found == cache.end() ? x : found->second;
}

bool ArraySolverLOD::check(bool approx) {
    model_builder.reset();
    if (approx) {
        if (owns_euf && !euf->check(true)) {
            ++num_euf_conflicts;
            return false;
        }
        return true;
    }
    if (owns_euf && !euf->check(false)) {
        ++num_euf_conflicts;
        return false;
    }
    if (!build_internal_model()) {
        return true;
    }
    // The equality solver may stand where it explained an implied literal;
    // a query brings it back to the whole assignment.
    euf->equal_in_model(mgr->make_true(), mgr->make_true());
    const std::size_t before = refinement_lemmas.size();
    undecided_pair = false;
    constant_array_phase();
    read_phase();
    if (refinement_lemmas.size() == before) {
        function_phase();
    }
    // A pair of arrays over different constant bases that the writes may
    // make equal is not decided here: no answer rests on it.
    if (undecided_pair && refinement_lemmas.size() == before) {
        throw Exception("arrays over different constant bases with a small index sort: "
                        "undecided");
    }
    return true;
}

// The constant array under each write chain: its own constant base, or one
// reached from the array at its bottom through its class (an array read of
// a nested array, say): a constant array there, a write chain over one, or
// a write chain whose own bottom reaches one. Failing that, one reached the
// same way from the class of a write further down the chain, the nearest
// first; or the constant array, or chain over one, that another chain over
// the bottom's class is equal to: the bottom is that array outside the
// other chain's indices.
void ArraySolverLOD::constant_bases(hsh::HashMap<const Term*, ConstBase>& out) const {
    out.clear();
    for (const auto& entry : base_const) {
        out[entry.first] = ConstBase{entry.second, {}};
    }
    euf::Solver& e = *egraph();
    std::vector<const Term*> members;
    for (const auto& w : write_atom) {
        const Term* x = w.first;
        if (out.find(x) != out.end()) {
            continue;
        }
        const Term* bottom = chain_bottom(*mgr, x);
        hsh::HashSet<const Term*> visited;
        ConstBase base{nullptr, {}};
        base.constant = constant_below(bottom, visited, base.links);
        for (const Term* u = x->get_child(0);
             !base.constant && mgr->is_array_write(u->get_symbol(), nullptr, nullptr);
             u = u->get_child(0)) {
            visited.clear();
            base.links.clear();
            base.constant = constant_below(u, visited, base.links);
        }
        const Term* rb =
            !base.constant && e.has_node(bottom) ? e.get_representative(bottom) : nullptr;
        for (auto other = write_atom.begin(); rb && !base.constant && other != write_atom.end();
             ++other) {
            const Term* t = other->first;
            const Term* below = chain_bottom(*mgr, t);
            if (t == x || !e.has_node(t) || !e.has_node(below) ||
                e.get_representative(below) != rb) {
                continue;
            }
            e.get_congruence_class(t, members);
            const Term* equal = nullptr;
            for (const Term* m : members) {
                if (mgr->is_array_const(m->get_symbol(), nullptr, nullptr)) {
                    equal = m;
                    break;
                }
                if (!equal && base_const.find(m) != base_const.end()) {
                    equal = m;
                }
            }
            if (!equal) {
                continue;
            }
            base.constant = mgr->is_array_const(equal->get_symbol(), nullptr, nullptr)
                                ? equal
                                : base_const.find(equal)->second;
            base.links.clear();
            if (below != bottom) {
                base.links.emplace_back(bottom, below);
            }
            base.links.emplace_back(t, equal);
            base.over = t;
        }
        if (base.constant) {
            out[x] = std::move(base);
        }
    }
}

const Term*
ArraySolverLOD::constant_below(const Term* y, hsh::HashSet<const Term*>& visited,
                               std::vector<std::pair<const Term*, const Term*>>& links) const {
    euf::Solver& e = *egraph();
    if (!e.has_node(y)) {
        return nullptr;
    }
    std::vector<const Term*> members;
    e.get_congruence_class(y, members);
    for (const Term* m : members) {
        if (visited.find(m) != visited.end()) {
            return nullptr;
        }
    }
    visited.insert(y);
    const Term* chain = nullptr;
    for (const Term* m : members) {
        if (mgr->is_array_const(m->get_symbol(), nullptr, nullptr)) {
            links.emplace_back(y, m);
            return m;
        }
        if (!chain && base_const.find(m) != base_const.end()) {
            chain = m;
        }
    }
    if (chain) {
        links.emplace_back(y, chain);
        return base_const.find(chain)->second;
    }
    for (const Term* m : members) {
        if (!mgr->is_array_write(m->get_symbol(), nullptr, nullptr)) {
            continue;
        }
        const Term* bottom = chain_bottom(*mgr, m);
        links.emplace_back(y, m);
        if (const Term* c = constant_below(bottom, visited, links)) {
            return c;
        }
        links.pop_back();
    }
    return nullptr;
}

// The write chain t with the chains of its steps in place of the array
// where they start, over the constant array; t itself when its base is its
// own.
const Term* ArraySolverLOD::through_chain(const Term* t, const ConstBase& base) const {
    if (base.links.empty()) {
        return t;
    }
    std::vector<const Term*> writes;
    auto take = [&writes, this](const Term* u, const Term* stop) {
        for (; u != stop && mgr->is_array_write(u->get_symbol(), nullptr, nullptr);
             u = u->get_child(0)) {
            writes.push_back(u);
        }
    };
    take(t, base.links.front().first);
    for (const auto& link : base.links) {
        take(link.second, nullptr);
    }
    if (base.over) {
        take(base.over, nullptr);
    }
    const Term* r = base.constant;
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
        r = mgr->make_array_write(r, (*it)->get_child(1), (*it)->get_child(2));
    }
    return r;
}

void ArraySolverLOD::constant_array_phase() {
    euf::Solver& e = *egraph();
    std::vector<const Term*> members;
    hsh::HashMap<const Term*, ConstBase> bases;
    constant_bases(bases);
    for (const auto& entry : bases) {
        const Term* x = entry.first;
        const Term* element = entry.second.constant->get_child(0);
        const Term* ve = value(element);
        if (!e.has_node(x)) {
            continue;
        }
        e.get_congruence_class(x, members);
        for (const Term* y : members) {
            auto other = bases.find(y);
            if (y == x || other == bases.end()) {
                continue;
            }
            const Term* f = other->second.constant->get_child(0);
            if (value(f) == ve) {
                continue;
            }
            if (writes_may_cover(*mgr, through_chain(x, entry.second),
                                 through_chain(y, other->second))) {
                undecided_pair = true;
                continue;
            }
            reason_lits.clear();
            e.get_congruence_reason(x, y, reason_lits);
            // The equalities that put a constant array, or chains over one,
            // under a chain.
            const ConstBase& mine = entry.second;
            const ConstBase& theirs = other->second;
            for (const ConstBase* b : {&mine, &theirs}) {
                for (const auto& link : b->links) {
                    e.get_congruence_reason(link.first, link.second, reason_lits);
                }
            }
            lemma.clear();
            lemma_lits.clear();
            for (const Term* a : reason_lits) {
                if (lemma_lits.insert(a).second) {
                    lemma.push_back(TheoryLit(a, true));
                }
            }
            const Term* eq = mgr->make_equal(element, f);
            if (!is_false(eq)) {
                lemma.push_back(TheoryLit(eq));
            }
            refinement_lemmas.push_back(std::move(lemma));
            lemma.clear();
        }
    }
    unwritten_base_phase(bases);
}

// Whether the class of t, or the class of the bottom of a write chain in
// it, and so on down, is the class of y.
bool ArraySolverLOD::reaches_class(const Term* t, const Term* y,
                                   hsh::HashSet<const Term*>& visited) const {
    const euf::Solver& e = *egraph();
    if (!e.has_node(t)) {
        return false;
    }
    const Term* rt = e.get_representative(t);
    if (rt == e.get_representative(y)) {
        return true;
    }
    if (!visited.insert(rt).second) {
        return false;
    }
    std::vector<const Term*> members;
    e.get_congruence_class(t, members);
    for (const Term* m : members) {
        if (mgr->is_array_write(m->get_symbol(), nullptr, nullptr) &&
            reaches_class(chain_bottom(*mgr, m), y, visited)) {
            return true;
        }
    }
    return false;
}

// A write chain t over a base y that reaches no constant array, equal in
// the current classes to a constant array or to a write chain that reaches
// one: y agrees with that array outside the chain's indices. Where another
// such chain over y's class is equal to a constant array over another
// value, the lemma says that y is then u, that array written at each index
// of the chain with y's own element there; u reaches a constant array, so
// the next check compares the constant values of the two chains.
void ArraySolverLOD::unwritten_base_phase(const hsh::HashMap<const Term*, ConstBase>& bases) {
    if (bases.empty()) {
        return;
    }
    euf::Solver& e = *egraph();
    struct Chain {
        const Term* write;
        const Term* base;
        const Term* equal;
        const Term* constant;
    };
    std::vector<Chain> chains;
    std::vector<const Term*> members;
    // By class representative: the member to compare with and its constant
    // array, both null when the class has none.
    hsh::HashMap<const Term*, std::pair<const Term*, const Term*>> of_class;
    for (const auto& w : write_atom) {
        const Term* t = w.first;
        if (bases.find(t) != bases.end() || !e.has_node(t)) {
            continue;
        }
        const Term* rt = e.get_representative(t);
        auto known = of_class.find(rt);
        if (known == of_class.end()) {
            e.get_congruence_class(t, members);
            // A constant array of the class first, else the chain that
            // reaches one with the smallest id.
            const Term* equal = nullptr;
            const Term* constant = nullptr;
            for (const Term* m : members) {
                auto base = bases.find(m);
                if (base == bases.end()) {
                    continue;
                }
                if (base->second.constant == m) {
                    equal = constant = m;
                    break;
                }
                if (!equal || m->get_id() < equal->get_id()) {
                    equal = m;
                    constant = base->second.constant;
                }
            }
            known = of_class.insert({rt, {equal, constant}}).first;
        }
        if (known->second.first) {
            chains.push_back({t, chain_bottom(*mgr, t), known->second.first, known->second.second});
        }
    }
    for (const Chain& one : chains) {
        if (!e.has_node(one.base)) {
            continue;
        }
        const Term* element = one.constant->get_child(0);
        bool differs = false;
        for (const Chain& other : chains) {
            if (!differs && !same_element(element, other.constant->get_child(0))) {
                hsh::HashSet<const Term*> visited;
                differs = reaches_class(other.base, one.base, visited);
            }
        }
        if (!differs) {
            continue;
        }
        std::vector<const Term*> indices;
        for (const Term* t = one.write; mgr->is_array_write(t->get_symbol(), nullptr, nullptr);
             t = t->get_child(0)) {
            indices.push_back(t->get_child(1));
        }
        const Term* u = one.equal;
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
            u = mgr->make_array_write(u, *it, mgr->make_array_read(one.base, *it));
        }
        if (e.has_node(u) && e.get_representative(u) == e.get_representative(one.base)) {
            continue;
        }
        const Term* eq = mgr->make_equal(one.base, u);
        if (is_true(eq)) {
            continue;
        }
        reason_lits.clear();
        e.get_congruence_reason(one.write, one.equal, reason_lits);
        lemma.clear();
        lemma_lits.clear();
        for (const Term* a : reason_lits) {
            if (lemma_lits.insert(a).second) {
                lemma.push_back(TheoryLit(a, true));
            }
        }
        if (!is_false(eq)) {
            lemma.push_back(TheoryLit(eq));
        }
        refinement_lemmas.push_back(std::move(lemma));
        lemma.clear();
    }
}

void ArraySolverLOD::read_phase() {
    arr_euf.push_checkpoint();
    reached.clear();
    queue.clear();
    reads.clear();
    for (const auto& entry : read_atoms) {
        reads.push_back(entry.first);
    }
    for (TheoryLit l : trail) {
        if (l == tlit_Undef || l.is_negated() || !is_array_eq(l.get_term())) {
            continue;
        }
        ToCheck item;
        item.r = l.get_term();
        queue.push_back(item);
    }
    if (!reads.empty() || !queue.empty()) {
        model_builder = std::make_unique<ModelBuilder>(mgr, model_computer, egraph());
        assign_term_levels(reads);
        zent::sort(reads, TermLevelLt{&levels});
        lemma.clear();
        bool stopped = false;
        if (!reads.empty()) {
            int current = levels[reads.front()];
            for (const Term* r : reads) {
                const int level = levels[r];
                if (level != current) {
                    if (!check_queue()) {
                        refinement_lemmas.push_back(std::move(lemma));
                        lemma.clear();
                        if (config->lazy_lemmas) {
                            queue.clear();
                            stopped = true;
                            break;
                        }
                    }
                    current = level;
                }
                ToCheck item;
                item.r = r;
                item.c = r->get_child(0);
                item.t = ToCheck::INIT;
                queue.push_back(item);
            }
        }
        if (!stopped && !check_queue()) {
            refinement_lemmas.push_back(std::move(lemma));
            lemma.clear();
        }
    }
    arr_euf.backtrack(1);
}

// Two applications of one function to arrays, with all other arguments
// equal, that the equality solver keeps apart need their arrays to differ:
// the equality of the two arrays gets its extensionality lemma, so that the
// arrays are equal or differ at a witness index.
void ArraySolverLOD::function_phase() {
    // By function, then by id.
    std::vector<const Term*> apps;
    for (const auto& entry : function_atoms) {
        apps.push_back(entry.first);
    }
    zent::sort(apps, [](const Term* x, const Term* y) {
        const std::uint64_t sx = x->get_symbol()->get_id();
        const std::uint64_t sy = y->get_symbol()->get_id();
        return sx != sy ? sx < sy : x->get_id() < y->get_id();
    });
    for (std::size_t m = 0; m < apps.size(); ++m) {
        for (std::size_t n = m + 1;
             n < apps.size() && apps[n]->get_symbol() == apps[m]->get_symbol(); ++n) {
            const Term* eq = separating_equality(apps[m], apps[n]);
            if (eq && asked_eqs.insert(eq).second) {
                const Term* k = witness_index(eq, true);
                const Term* w = mgr->make_equal(mgr->make_array_read(eq->get_child(1), k),
                                                mgr->make_array_read(eq->get_child(0), k));
                lemma.clear();
                lemma.push_back(TheoryLit(w, true));
                lemma.push_back(TheoryLit(eq));
                refinement_lemmas.push_back(std::move(lemma));
                lemma.clear();
            }
        }
    }
}

// The equality of the arrays at the one position where two applications of
// a function that the equality solver keeps apart differ, when it is not
// registered; null otherwise.
const Term* ArraySolverLOD::separating_equality(const Term* t1, const Term* t2) {
    if (euf->equal_in_model(t1, t2)) {
        return nullptr;
    }
    const Term* eq = nullptr;
    for (std::uint64_t k = 0; k < t1->get_arity(); ++k) {
        const Term* x = t1->get_child(k);
        const Term* y = t2->get_child(k);
        if (x == y || euf->equal_in_model(x, y)) {
            continue;
        }
        if (eq || !mgr->is_array_type(x->get_symbol()->get_output_type(), nullptr, nullptr)) {
            return nullptr;
        }
        eq = mgr->make_equal(x, y);
    }
    return eq && is_array_eq(eq) && array_eqs.find(eq) == array_eqs.end() ? eq : nullptr;
}

void ArraySolverLOD::assign_term_levels(const std::vector<const Term*>& rs) {
    levels.clear();
    int level = 0;
    for (TheoryLit l : trail) {
        if (l == tlit_Undef) {
            ++level;
            continue;
        }
        levels[l.get_term()] = level;
    }
    for (const Term* r : rs) {
        const int hint = model_computer->get_hint(r);
        if (hint != -1) {
            levels[r] = hint;
            continue;
        }
        int best = -1;
        auto atoms = read_atoms.find(r);
        if (atoms != read_atoms.end()) {
            for (const Term* a : atoms->second) {
                auto found = levels.find(a);
                if (found != levels.end() && (best == -1 || found->second < best)) {
                    best = found->second;
                }
            }
        }
        levels[r] = best;
    }
}

// Reads without a level come after all others, by id.
bool ArraySolverLOD::TermLevelLt::operator()(const Term* x, const Term* y) const {
    auto fx = levels->find(x);
    auto fy = levels->find(y);
    const int lx = fx == levels->end() ? -1 : fx->second;
    const int ly = fy == levels->end() ? -1 : fy->second;
    if (lx != ly) {
        if (lx == -1) {
            return false;
        }
        if (ly == -1) {
            return true;
        }
        return lx < ly;
    }
    return x->get_id() < y->get_id();
}

const ArraySolverLOD::ToCheck* ArraySolverLOD::reached_item(const Term* array,
                                                            const Term* index_value) const {
    auto on = reached.find(array);
    if (on == reached.end()) {
        return nullptr;
    }
    auto item = on->second.find(index_value);
    return item == on->second.end() ? nullptr : &item->second;
}

// Scalar elements agree by their values; array elements (of nested arrays)
// have no value here but their terms, and agree when the equality solver
// puts them in one class.
bool ArraySolverLOD::same_element(const Term* x, const Term* y) {
    if (!mgr->is_array_type(x->get_symbol()->get_output_type(), nullptr, nullptr)) {
        return value(x) == value(y);
    }
    if (x == y || value(x) == value(y)) {
        return true;
    }
    const euf::Solver& e = *egraph();
    const Term* rx = e.get_representative(x);
    return rx && rx == e.get_representative(y);
}

bool ArraySolverLOD::check_queue() {
    while (!queue.empty()) {
        const ToCheck item = queue.front();
        queue.pop_front();
        log(4) << "Handling " << item << " .." << endlog;
        if (!item.c) {
            const Term* atom = item.r;
            if (!arr_euf.has_node(atom)) {
                arr_euf.tell_atom(atom);
            }
            arr_euf.push_constraint(atom, true);
            arr_euf.check();
            const Term* a = atom->get_child(0);
            const Term* b = atom->get_child(1);
            std::vector<ToCheck> adds;
            for (const Term* from : {a, b}) {
                auto on = reached.find(from);
                if (on == reached.end()) {
                    continue;
                }
                for (const auto& e : on->second) {
                    ToCheck next;
                    next.r = e.second.r;
                    next.c = from == a ? b : a;
                    next.p = from;
                    next.t = ToCheck::EQ;
                    adds.push_back(next);
                }
            }
            queue.insert(queue.end(), adds.begin(), adds.end());
            continue;
        }
        const Term* r = item.r;
        const Term* c = item.c;
        if (model_builder) {
            model_builder->add_read(r, c);
        }
        const Term* vi = value(r->get_child(1));
        if (mgr->is_array_const(c->get_symbol(), nullptr, nullptr) &&
            !same_element(c->get_child(0), r)) {
            const_lemma(item, c->get_child(0));
            return false;
        }
        if (const ToCheck* seen = reached_item(c, vi)) {
            if (same_element(seen->r, r)) {
                continue;
            }
            const ToCheck y = *seen;
            read_lemma(item, y);
            return false;
        }
        reached[c][vi] = item;
        if (mgr->is_array_write(c->get_symbol(), nullptr, nullptr) &&
            value(c->get_child(1)) != vi) {
            ToCheck next;
            next.r = r;
            next.c = c->get_child(0);
            next.p = c;
            next.t = ToCheck::DOWN;
            queue.push_back(next);
        }
        auto on = writes_on.find(c);
        if (on != writes_on.end()) {
            for (const Term* w : on->second) {
                if (value(w->get_child(1)) != vi) {
                    ToCheck next;
                    next.r = r;
                    next.c = w;
                    next.p = c;
                    next.t = ToCheck::UP;
                    queue.push_back(next);
                }
            }
        }
        // The arrays equal to c: by the array equalities of the trail, and
        // by every equality the equality solver derived (congruences of
        // nested arrays and of functions included), which the private
        // closure does not see.
        std::vector<const Term*> members;
        std::vector<const Term*> more;
        if (arr_euf.has_node(c)) {
            arr_euf.get_congruence_class(c, members);
        }
        egraph()->get_congruence_class(c, more);
        for (const Term* y : more) {
            if (std::find(members.begin(), members.end(), y) == members.end()) {
                members.push_back(y);
            }
        }
        for (const Term* y : members) {
            if (y != c &&
                mgr->is_array_type(y->get_symbol()->get_output_type(), nullptr, nullptr)) {
                ToCheck next;
                next.r = r;
                next.c = y;
                next.p = c;
                next.t = ToCheck::EQ;
                queue.push_back(next);
            }
        }
    }
    return true;
}

void ArraySolverLOD::calculate_reason(const ToCheck& start, std::vector<const Term*>& reason_atoms,
                                      std::vector<const Term*>& index_terms) {
    ToCheck item = start;
    const Term* vi = value(start.r->get_child(1));
    while (item.p) {
        switch (item.t) {
        case ToCheck::UP:
            index_terms.push_back(item.c->get_child(1));
            break;
        case ToCheck::DOWN:
            index_terms.push_back(item.p->get_child(1));
            break;
        case ToCheck::EQ: {
            std::vector<const Term*> atoms;
            const bool in_closure =
                arr_euf.has_node(item.c) && arr_euf.has_node(item.p) &&
                arr_euf.get_representative(item.c) == arr_euf.get_representative(item.p);
            if (in_closure) {
                arr_euf.get_congruence_reason(item.c, item.p, atoms);
            } else {
                egraph()->get_congruence_reason(item.c, item.p, atoms);
            }
            reason_atoms.insert(reason_atoms.end(), atoms.begin(), atoms.end());
            break;
        }
        default:
            break;
        }
        const ToCheck* prev = reached_item(item.p, vi);
        if (!prev) {
            break;
        }
        item = *prev;
    }
}

void ArraySolverLOD::read_lemma(const ToCheck& x, const ToCheck& y) {
    std::vector<const Term*> reasons;
    std::vector<const Term*> indices;
    calculate_reason(y, reasons, indices);
    calculate_reason(x, reasons, indices);
    lemma.clear();
    for (const Term* a : reasons) {
        lemma.push_back(TheoryLit(a, true));
    }
    const Term* i = x.r->get_child(1);
    const Term* j = y.r->get_child(1);
    lemma_lits.clear();
    for (const Term* m : indices) {
        const Term* im = mgr->make_equal(i, m);
        const Term* jm = mgr->make_equal(j, m);
        if (is_false(im) || is_false(jm) || lemma_lits.find(im) != lemma_lits.end() ||
            lemma_lits.find(jm) != lemma_lits.end()) {
            continue;
        }
        const Term* choice;
        if (known_atoms.find(im) == known_atoms.end()) {
            choice = jm;
        } else if (known_atoms.find(jm) == known_atoms.end()) {
            choice = im;
        } else {
            choice = jm->get_id() < im->get_id() ? jm : im;
        }
        lemma.push_back(TheoryLit(choice));
        lemma_lits.insert(choice);
        known_atoms.insert(choice);
    }
    const Term* ji = mgr->make_equal(j, i);
    if (!is_true(ji)) {
        lemma.push_back(TheoryLit(ji, true));
    }
    lemma.push_back(TheoryLit(mgr->make_equal(y.r, x.r)));
}

void ArraySolverLOD::const_lemma(const ToCheck& x, const Term* element) {
    std::vector<const Term*> reasons;
    std::vector<const Term*> indices;
    calculate_reason(x, reasons, indices);
    lemma.clear();
    for (const Term* a : reasons) {
        lemma.push_back(TheoryLit(a, true));
    }
    const Term* i = x.r->get_child(1);
    lemma_lits.clear();
    for (const Term* m : indices) {
        const Term* im = mgr->make_equal(i, m);
        if (is_false(im) || lemma_lits.find(im) != lemma_lits.end()) {
            continue;
        }
        lemma.push_back(TheoryLit(im));
        lemma_lits.insert(im);
        known_atoms.insert(im);
    }
    lemma.push_back(TheoryLit(mgr->make_equal(element, x.r)));
}

} // namespace arr
} // namespace zent
