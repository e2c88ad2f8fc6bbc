// The operations of the Fourier-Motzkin projection on single constraints.
#include "zentrov/existelim/fmelim.h"

#include "zentrov/existelim/atoms.h"

#include <algorithm>
#include <queue>

namespace zent {
namespace existelim {

using la::Equation;
using la::LinearTerm;

namespace {

bool is_greater_op(int op) {
    return op == LinearTerm::GE || op == LinearTerm::GT;
}

bool is_strict_op(int op) {
    return op == LinearTerm::LT || op == LinearTerm::GT;
}

} // namespace

LinearTerm* FMElim::get_linear(int c) {
    auto found = linear_cache_.find(c);
    if (found != linear_cache_.end()) {
        return found->second;
    }
    std::unique_ptr<LinearTerm> t(new LinearTerm(mapper_.linear_term(c)));
    owned_terms_.insert(t.get());
    linear_cache_[c] = t.get();
    linear_ids_[t.get()] = c;
    return t.release();
}

// Terms cached by get_linear are left alone, since linear_cache_ would otherwise hand out a
// dangling pointer. Derived terms, such as results of elim_var, leave owned_terms_ and are freed;
// an unknown pointer is ignored.
void FMElim::delete_linear(LinearTerm* t) {
    if (linear_ids_.find(t) != linear_ids_.end()) {
        return;
    }
    if (owned_terms_.erase(t)) {
        delete t;
    }
}

// Sign and size as in the "<=" direction: 3v >= 2 reads as -3v <= -2 and gives -3. For
// inequalities a positive result means an upper bound on v, a negative one a lower bound.
QNumber FMElim::get_coeff(int v, const LinearTerm* t) const {
    const QNumber& c = t->equation.get_coeff(v);
    return is_greater_op(t->op) ? c.neg() : c;
}

const Term* FMElim::get_term(const LinearTerm* t, bool) {
    const Term* sum = mgr_->make_number(0);
    for (const Equation::VarCoeff& e : t->equation) {
        sum =
            mgr_->make_plus(sum, mgr_->make_times(mgr_->make_number(e.coeff), mapper_.term(e.var)));
    }
    if (t->op == LinearTerm::NE) {
        return nullptr;
    }
    return make_relation(mgr_, t->op, sum, mgr_->make_number(t->constant));
}

// Adds two constraints that bound v from opposite sides. For 2v + y <= 4 and 3v - z > 1 the
// directed coefficients are 2 and -3, the multipliers 3 and 2, and the sum is 3y + 2z < 10.
// Returns null when v is missing from either one or both bound it the same way.
LinearTerm* FMElim::elim_var(int v, const LinearTerm* t1, const LinearTerm* t2) {
    const QNumber a1 = get_coeff(v, t1);
    const QNumber a2 = get_coeff(v, t2);
    if (sgn(a1) == 0 || sgn(a2) == 0 || sgn(a1) == sgn(a2)) {
        return nullptr;
    }
    std::unique_ptr<LinearTerm> r(new LinearTerm());
    r->op = is_strict_op(t1->op) || is_strict_op(t2->op) ? LinearTerm::LT : LinearTerm::LE;
    const QNumber m1 = abs(a2);
    const QNumber m2 = abs(a1);
    // Both sides in "<=" direction, scaled so that v cancels.
    for (const LinearTerm* t : {t1, t2}) {
        const QNumber& m = t == t1 ? m1 : m2;
        const bool flip = is_greater_op(t->op);
        for (const Equation::VarCoeff& e : t->equation) {
            QNumber c = e.coeff * m;
            if (flip) {
                c.self_neg();
            }
            r->equation.add_var(c, e.var);
        }
        QNumber k = t->constant * m;
        if (flip) {
            k.self_neg();
        }
        r->constant += k;
    }
    owned_terms_.insert(r.get());
    return r.release();
}

// The scan restarts after each substitution, because eq_substitute_var changes the equation being
// iterated and may bring in further defined variables. Definitions must not be circular, or the
// loop would not end; skip protects a variable from its own definition, which contains it.
void FMElim::rewrite_with(LinearTerm& t, const SubstMap& subst, int skip) const {
    bool changed = true;
    while (changed) {
        changed = false;
        for (const Equation::VarCoeff& e : t.equation) {
            if (e.var == skip) {
                continue;
            }
            auto found = subst.find(e.var);
            if (found != subst.end()) {
                eq_substitute_var(t, e.var, found->second);
                changed = true;
                break;
            }
        }
    }
}

// Solves the equations one by one, shortest first. Each is rewritten with the definitions found so
// far, so a new definition mentions no variable defined earlier and chains of definitions cannot
// loop.
bool FMElim::get_eq_subst(std::vector<LinearTerm*>& eqs, SubstMap& subst) {
    std::priority_queue<LinearTerm*, std::vector<LinearTerm*>, LinearEq_lt> heap(LinearEq_lt(),
                                                                                 eqs);
    while (!heap.empty()) {
        LinearTerm t = *heap.top();
        heap.pop();
        rewrite_with(t, subst, 0);
        if (t.equation.empty()) {
            continue;
        }
        int v = 0;
        // Variables to be eliminated are tried first, others only if there is none. A coefficient
        // of 1 or -1 ends the search, otherwise the last candidate stays: in 2x + y = 6, with both
        // eliminable, y displaces x.
        for (int pass = 0; pass < 2 && v == 0; ++pass) {
            for (const Equation::VarCoeff& e : t.equation) {
                if (pass == 0 && !is_elim_id(e.var)) {
                    continue;
                }
                v = e.var;
                if (abs(e.coeff) == QNumber(1L)) {
                    break;
                }
            }
        }
        const QNumber c = t.equation.get_coeff(v);
        // The definition is stored with coefficient -1 for v: 2v + 4y = 6 becomes -v - 2y = -3,
        // that is v = -2y + 3. Code that applies definitions relies on this form.
        t.equation.mult(QNumber(-1L) / c);
        t.constant = t.constant.neg() / c;
        t.term = nullptr;
        subst[v] = t;
    }
    return subst.size() != 0;
}

void FMElim::eq_substitute_var(LinearTerm& t, int v, const LinearTerm& def) const {
    // Read before substitute_var takes v out. With the definition -v - 2y = -3, 5v + z <= 20
    // becomes -10y + z <= 5, the constant being 20 + 5 * -3.
    const QNumber d = t.equation.get_coeff(v);
    if (sgn(d) == 0) {
        return;
    }
    t.equation.substitute_var(v, def.equation, nullptr);
    t.constant += d * def.constant;
}

// Does a single round, unlike rewrite_with: variables brought in by a definition are not looked up
// again. If no variable is defined, t itself comes back, so the result is not always a new term.
LinearTerm* FMElim::substitute(LinearTerm* t, const SubstMap& subst) {
    bool applies = false;
    for (const Equation::VarCoeff& e : t->equation) {
        if (subst.find(e.var) != subst.end()) {
            applies = true;
            break;
        }
    }
    if (!applies) {
        return t;
    }
    std::unique_ptr<LinearTerm> r(new LinearTerm());
    r->op = t->op;
    for (const Equation::VarCoeff& e : t->equation) {
        auto found = subst.find(e.var);
        if (found == subst.end()) {
            r->equation.add_var(e.coeff, e.var);
            continue;
        }
        const LinearTerm& def = found->second;
        for (const Equation::VarCoeff& d : def.equation) {
            if (d.var != e.var) {
                r->equation.add_var(e.coeff * d.coeff, d.var);
            }
        }
        r->constant += e.coeff * def.constant;
    }
    r->constant += t->constant;
    owned_terms_.insert(r.get());
    return r.release();
}

// Expands the definition of v with all the others. It can be kept only when no variable to be
// eliminated remains besides v; on false, out is left as it was.
bool FMElim::should_keep_eq_subst(const SubstMap& subst, SubstMap::const_iterator entry,
                                  TheoryLit& out) {
    const int v = entry->first;
    LinearTerm t = entry->second;
    rewrite_with(t, subst, v);
    for (const Equation::VarCoeff& e : t.equation) {
        if (e.var != v && is_elim_id(e.var)) {
            return false;
        }
    }
    out = TheoryLit(get_term(&t, false));
    return true;
}

// A variable without an entry is its own root. Only the entry of a is shortened, not those passed
// on the way.
int FMElim::uf_find(int a) {
    int r = a;
    for (;;) {
        auto found = uf_parent_.find(r);
        if (found == uf_parent_.end() || found->second == r) {
            break;
        }
        r = found->second;
    }
    uf_parent_[a] = r;
    return r;
}

void FMElim::uf_union(int a, int b) {
    const int ra = uf_find(a);
    const int rb = uf_find(b);
    // The smaller root wins, so a class is represented by its smallest id.
    if (ra < rb) {
        uf_parent_[rb] = ra;
    } else {
        uf_parent_[ra] = rb;
    }
}

int FMElim::VarPriority::getsize(const std::vector<LinearTerm*>& v) const {
    if (dead.size() == 0) {
        return static_cast<int>(v.size());
    }
    int n = 0;
    for (LinearTerm* t : v) {
        if (dead.find(t) == dead.end()) {
            ++n;
        }
    }
    return n;
}

// In a max-heap this puts the variable with the fewest live constraints on top, then the smaller
// id, and variables without occurrences last. The order follows occurrences and dead, so changing
// them can invalidate a heap already built.
bool FMElim::VarPriority::operator()(int a, int b) const {
    auto fa = occurrences.find(a);
    auto fb = occurrences.find(b);
    const bool has_a = fa != occurrences.end();
    const bool has_b = fb != occurrences.end();
    if (has_a != has_b) {
        return !has_a;
    }
    if (has_a) {
        const int na = getsize(fa->second);
        const int nb = getsize(fb->second);
        if (na != nb) {
            return na > nb;
        }
    }
    return a > b;
}

// Reversed, because the standard heap keeps its greatest element on top and get_eq_subst wants the
// shortest equation there. Coefficients are not compared.
bool FMElim::LinearEq_lt::operator()(const LinearTerm* a, const LinearTerm* b) const {
    if (a->equation.size() != b->equation.size()) {
        return a->equation.size() > b->equation.size();
    }
    for (std::size_t i = 0; i < a->equation.size(); ++i) {
        if (a->equation[i].var != b->equation[i].var) {
            return a->equation[i].var > b->equation[i].var;
        }
    }
    return b->constant < a->constant;
}

bool FMElim::LinearTerm_lt::operator()(const LinearTerm* a, const LinearTerm* b) const {
    if (a->op != b->op) {
        return a->op < b->op;
    }
    // Comparing sizes first keeps b->equation[i] in range below.
    if (a->equation.size() != b->equation.size()) {
        return a->equation.size() < b->equation.size();
    }
    for (std::size_t i = 0; i < a->equation.size(); ++i) {
        const Equation::VarCoeff& x = a->equation[i];
        const Equation::VarCoeff& y = b->equation[i];
        if (x.var != y.var) {
            return x.var < y.var;
        }
        if (x.coeff != y.coeff) {
            return x.coeff < y.coeff;
        }
    }
    return a->constant < b->constant;
}

} // namespace existelim
} // namespace zent
