/*
 * Builds the result as a disjunction: a private environment is checked repeatedly, each model is
 * projected, and the negated projection is asserted before the next check. A projection converts
 * the formula to negation normal form and flattens its top-level conjunction. If only literals
 * remain, they are rewritten as a list, one variable at a time; otherwise the substitutions work
 * on the whole formula. Both routes draw their test points from eval_pivots.
 */
#include "zentrov/existelim/vtsexistelim.h"

#include "zentrov/api/environment.h"
#include "zentrov/existelim/nnfconverter.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/sortimpl.h"

namespace zent {
namespace existelim {

namespace {

// elim_terms_ is a hash set of pointers, so its iteration order gives no reproducible elimination
// order; ids do.
bool term_lt(const Term* a, const Term* b) {
    return a->get_id() < b->get_id();
}

struct CountOccCb {
    VisitAnswer visit(const Term* t, bool previsit) {
        if (previsit && t == var) {
            ++count;
        }
        return VISIT_CHILDREN;
    }
    const Term* var;
    std::uint64_t count;
};

struct GetSizeCb {
    VisitAnswer visit(const Term*, bool previsit) {
        if (previsit) {
            ++count;
        }
        return VISIT_CHILDREN;
    }
    std::uint64_t count;
};

std::uint64_t get_size(TermManager* mgr, const Term* t) {
    GetSizeCb cb{0};
    TermVisitor<GetSizeCb> walk(&cb, true, mgr->get_visit_marks());
    walk.visit(t, true);
    return cb.count;
}

// Variables occurring in the formula first, each group by decreasing id.
class Eval_lt {
public:
    Eval_lt(TermManager* mgr, const Term* formula) : mgr_(mgr), formula_(formula) {}
    bool operator()(const Term* a, const Term* b) {
        const std::uint64_t na = getn(a);
        const std::uint64_t nb = getn(b);
        if (na != nb) {
            return na > nb;
        }
        return a->get_id() > b->get_id();
    }

private:
    // Sorting asks for the same count repeatedly and a count walks the formula, so counts are
    // cached. They stay valid because formula_ does not change.
    std::uint64_t getn(const Term* v) {
        auto found = cache_.find(v);
        if (found != cache_.end()) {
            return found->second;
        }
        CountOccCb cb{v, 0};
        TermVisitor<CountOccCb> walk(&cb, true, mgr_->get_visit_marks());
        walk.visit(formula_, true);
        cache_[v] = cb.count;
        return cb.count;
    }

    TermManager* mgr_;
    const Term* formula_;
    hsh::HashMap<const Term*, std::uint64_t> cache_;
};

bool is_connective_or_constant(const TermManager* mgr, const Symbol* s) {
    return s == mgr->get_and_symbol() || s == mgr->get_or_symbol() || s == mgr->get_not_symbol() ||
           s == mgr->get_iff_symbol() || s == mgr->get_true_symbol() ||
           s == mgr->get_false_symbol();
}

} // namespace

VtsExistElim::VtsExistElim(Environment* env, Logger* logger, const Term* formula,
                           const std::vector<const Term*>& to_elim, BoolSimplifier* simplifier)
    : env_(env), mgr_(env->get_term_manager()), logger_(logger), simplifier_(simplifier),
      formula_(formula), mapper_(*mgr_) {
    for (const Term* v : to_elim) {
        elim_terms_.insert(v);
    }
}

const Term* VtsExistElim::operator()() {
    Configuration config;
    // Works on a copy, so that switching on model generation, which the loop below relies on,
    // leaves the configuration of env_ unchanged.
    env_->get_config().copy_to(&config);
    config.model_generation = true;
    Environment env(&config, mgr_);
    const Term* result = mgr_->make_false();
    env.assert_formula(formula_);
    Model model;
    while (env.check() != 0) {
        // Entries of the previous model must go, or a variable the new one omits would keep a
        // stale value.
        model.clear();
        for (auto it = env.model_begin(), end = env.model_end(); it != end; ++it) {
            const std::pair<const Term*, const Term*> entry = *it;
            model[entry.first] = entry.second;
        }
        const Term* d = (*this)(model);
        result = mgr_->make_or(result, d);
        // Excludes the models d covers, so the next check must find one outside it. If the first
        // check returns 0, the result stays false.
        env.assert_formula(mgr_->make_not(d));
    }
    return result;
}

const Term* VtsExistElim::to_nnf(const Term* formula) {
    NnfConverter nnf(mgr_);
    return nnf(formula);
}

const Term* VtsExistElim::value_of(const Term* v, const Term* f, Model& model) {
    auto found = model.find(v);
    if (found != model.end() && found->second) {
        return found->second;
    }
    std::vector<const Term*> scratch;
    // A missing value is harmless only once v is gone from f; skipping a v that still occurs would
    // leave it in the result.
    if (occurs_in(v, f, scratch)) {
        throw Exception("virtual term substitution: no model value for ") << v->to_str();
    }
    return nullptr;
}

const Term* VtsExistElim::operator()(const Model& model) {
    std::vector<const Term*> vars;
    for (const Term* v : elim_terms_) {
        vars.push_back(v);
    }
    Model m(model);
    const Term* psi = to_nnf(formula_);

    std::vector<const Term*> conjuncts;
    // Nested conjunctions are flattened: a and (b and c) yields c, b, a, since the last child
    // pushed is popped first. A shared conjunct is kept once.
    std::vector<const Term*> stack{psi};
    hsh::HashSet<const Term*> visited;
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (!visited.insert(t).second) {
            continue;
        }
        if (t->get_symbol() == mgr_->get_and_symbol()) {
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                stack.push_back(t->get_child(i));
            }
        } else {
            conjuncts.push_back(t);
        }
    }
    std::vector<TheoryLit> lits;
    bool all_literals = true;
    for (const Term* c : conjuncts) {
        bool negated = false;
        while (c->get_symbol() == mgr_->get_not_symbol()) {
            c = c->get_child(0);
            negated = !negated;
        }
        const Symbol* s = c->get_symbol();
        // A disjunction, equivalence or truth constant rules out the literal route. lits may then
        // be partly filled, but the general route starts from psi.
        if (s->get_output_type() != mgr_->get_bool_type() || is_connective_or_constant(mgr_, s)) {
            all_literals = false;
            break;
        }
        lits.push_back(TheoryLit(c, negated));
    }
    if (all_literals) {
        sortimpl::sort(vars.data(), vars.size(), term_lt);
        return do_mb_elim(vars, lits, m);
    }

    // Occurrences are counted in psi, before any substitution, so the order stays fixed while f
    // changes.
    Eval_lt order(mgr_, psi);
    sortimpl::sort(vars.data(), vars.size(), order);
    const Term* f = psi;
    for (const Term* v : vars) {
        // The lookup runs against the current f: an earlier substitution may have removed v, and
        // then no value is needed.
        const Term* val = value_of(v, f, m);
        if (!val) {
            continue;
        }
        if (v->get_symbol()->get_output_type() == mgr_->get_bool_type()) {
            f = eval_bool(f, v, val);
            continue;
        }
        Bounds b;
        collect_bounds(v, f, b);
        // Both sides are tried and the smaller formula is kept, the lower side on a tie: sizes 12
        // and 9 select f2, 12 and 12 select f1.
        const Value lower = eval_pivots(true, v, val, b, m);
        const Term* f1 = apply_subst(f, v, lower);
        const Value upper = eval_pivots(false, v, val, b, m);
        const Term* f2 = apply_subst(f, v, upper);
        f = get_size(mgr_, f1) <= get_size(mgr_, f2) ? f1 : f2;
    }
    return f;
}

const Term* VtsExistElim::do_mb_elim(const std::vector<const Term*>& vars,
                                     std::vector<TheoryLit>& lits, Model& model) {
    std::vector<const Term*> scratch;
    for (const Term* v : vars) {
        auto found = model.find(v);
        const Term* val = found == model.end() ? nullptr : found->second;
        if (!val) {
            for (TheoryLit l : lits) {
                if (occurs_in(v, l.get_term(), scratch)) {
                    throw Exception("virtual term substitution: no model value for ")
                        << v->to_str();
                }
            }
            continue;
        }
        if (v->get_symbol()->get_output_type() == mgr_->get_bool_type()) {
            // The model value of v settles a literal that is just v or its negation, so it is
            // dropped. Compaction is in place: p, v, q becomes p, q with j ending at 2.
            std::size_t j = 0;
            for (TheoryLit l : lits) {
                if (l.get_term() != v) {
                    lits[j++] = l;
                }
            }
            lits.resize(j);
            continue;
        }
        Bounds b;
        BoundsVisitor classify(mgr_, v, mapper_, b);
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < lits.size(); ++i) {
            if (occurs_in(v, lits[i].get_term(), scratch)) {
                indices.push_back(i);
                classify.do_map_bounds(lits[i].get_term(), lits[i].is_negated());
            }
        }
        // The side with fewer bounds is used: one lower and three upper bounds give the lower
        // side, as does a tie. Equalities are not counted.
        const bool side = b.lower_bounds.size() <= b.upper_bounds.size();
        const Value value = eval_pivots(side, v, val, b, model);
        SubstVisitor subst(mgr_, mapper_, v, value);
        for (std::size_t i : indices) {
            const Term* r = subst.apply_subst(lits[i].get_term());
            bool negated = lits[i].is_negated();
            // The rewrite may itself be a negation. Peeling it keeps the stored term free of an
            // outer not: not a, with a rewritten to not b, becomes plain b.
            while (r->get_symbol() == mgr_->get_not_symbol()) {
                r = r->get_child(0);
                negated = !negated;
            }
            lits[i] = TheoryLit(r, negated);
        }
    }
    // Starting from true makes the result true when no literal is left.
    const Term* c = mgr_->make_true();
    for (TheoryLit l : lits) {
        c = mgr_->make_and(c, l.is_negated() ? mgr_->make_not(l.get_term()) : l.get_term());
    }
    return c;
}

const Term* VtsExistElim::eval_bool(const Term* formula, const Term* var, const Term* value) {
    Model map;
    map[var] = value;
    return mgr_->substitute(formula, map, true, false);
}

} // namespace existelim
} // namespace zent
