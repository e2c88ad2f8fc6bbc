// Bounds, test points and the virtual substitution of one variable.
#include "zentrov/existelim/vtsexistelim.h"

#include "zentrov/existelim/atoms.h"

#include "zentrov/utils/varmethodsetter.h"

namespace zent {
namespace existelim {

using la::Equation;
using la::LinearTerm;

namespace {

LinearTerm with_op(const LinearTerm& t, LinearTerm::Op op) {
    LinearTerm r = t;
    r.op = op;
    return r;
}

} // namespace

// Compares terms by pointer. There is no visited set, so a shared subterm is walked again on each
// path to it. scratch is only working space and is empty again on return.
bool occurs_in(const Term* v, const Term* t, std::vector<const Term*>& scratch) {
    scratch.clear();
    scratch.push_back(t);
    while (!scratch.empty()) {
        const Term* u = scratch.back();
        scratch.pop_back();
        if (u == v) {
            scratch.clear();
            return true;
        }
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            scratch.push_back(u->get_child(i));
        }
    }
    return false;
}

VisitAnswer VtsExistElim::BoundsVisitor::visit(const Term* t, bool previsit) {
    if (!previsit) {
        return VISIT_CHILDREN;
    }
    bool negated = false;
    const Term* a = t;
    // A negation directly over an atom is taken together with it, and skipping the children keeps
    // the atom from being met again without its sign. Negations higher up have no effect on the
    // bounds, so the formula has to be in negation normal form.
    if (t->get_symbol() == mgr_->get_not_symbol()) {
        a = t->get_child(0);
        negated = true;
    }
    if (is_atom_of_interest(mgr_, a)) {
        do_map_bounds(a, negated);
        return SKIP_CHILDREN;
    }
    return VISIT_CHILDREN;
}

void VtsExistElim::BoundsVisitor::do_map_bounds(const Term* atom, bool negated) {
    if (!occurs_in(var_, atom, scratch_)) {
        return;
    }
    LinearTerm l = mapper_.make_linear(atom, negated);
    if (l.equation.empty()) {
        return;
    }
    for (const Equation::VarCoeff& e : l.equation) {
        if (mapper_.term(e.var) != var_) {
            continue;
        }
        // Scaled so that v has coefficient -1, which sets the rest minus the constant against v.
        // 2v + y <= 6 gives m = -1/2 and, with the operator flipped, -v - y/2 >= -3, that is v <=
        // 3 - y/2.
        const QNumber m = QNumber(-1L) / e.coeff;
        LinearTerm b = l;
        b.equation.mult(m);
        b.constant *= m;
        if (sgn(m) < 0) {
            b.op = LinearTerm::flip_op(b.op);
        }
        // A non-strict bound is split into an equality, tried as an exact point, and a strict
        // bound. A disequality bounds v from both sides.
        switch (b.op) {
        case LinearTerm::LT:
            bounds_.lower_bounds.push_back(b);
            break;
        case LinearTerm::LE:
            bounds_.eq_bounds.push_back(with_op(b, LinearTerm::EQ));
            bounds_.lower_bounds.push_back(with_op(b, LinearTerm::LT));
            break;
        case LinearTerm::EQ:
            bounds_.eq_bounds.push_back(b);
            break;
        case LinearTerm::NE:
            bounds_.upper_bounds.push_back(with_op(b, LinearTerm::GT));
            bounds_.lower_bounds.push_back(with_op(b, LinearTerm::LT));
            break;
        case LinearTerm::GE:
            bounds_.eq_bounds.push_back(with_op(b, LinearTerm::EQ));
            bounds_.upper_bounds.push_back(with_op(b, LinearTerm::GT));
            break;
        case LinearTerm::GT:
            bounds_.upper_bounds.push_back(b);
            break;
        }
        return;
    }
}

// Appends to bounds without clearing it first.
void VtsExistElim::collect_bounds(const Term* var, const Term* formula, Bounds& bounds) {
    BoundsVisitor cb(mgr_, var, mapper_, bounds);
    TermVisitor<BoundsVisitor> walk(&cb, true, mgr_->get_visit_marks());
    walk.visit(formula, true);
}

// Reads a bound as a term for v, which relies on v having coefficient -1 there: -v - y/2 with
// constant -3 gives 3 - y/2.
const Term* VtsExistElim::make_term(const LinearTerm& bound, int var_id) {
    const Term* s = mgr_->make_number(bound.constant.neg());
    for (const Equation::VarCoeff& e : bound.equation) {
        if (e.var != var_id) {
            s = mgr_->make_plus(s,
                                mgr_->make_times(mgr_->make_number(e.coeff), mapper_.term(e.var)));
        }
    }
    return s;
}

bool VtsExistElim::holds(const Term* comparison, Model& model) {
    // A comparison that the model does not reduce to true counts as false.
    return mgr_->substitute(comparison, model, true, false) == mgr_->make_true();
}

// Finds the test point that stands for v's value in the model: a matching equality point, else the
// nearest strict bound on the chosen side, else an infinity. With value 5 and lower bounds 1, 3
// and 7, 7 is not below 5, 1 loses to 3, and the answer is 3 plus epsilon.
VtsExistElim::Value VtsExistElim::eval_pivots(bool lower_side, const Term* var, const Term* value,
                                              const Bounds& bounds, Model& model) {
    const int id = mapper_.variable(var, false);
    for (const LinearTerm& e : bounds.eq_bounds) {
        const Term* t = make_term(e, id);
        if (mgr_->substitute(t, model, true, false) == value) {
            return Value{Value::EXACT, t};
        }
    }
    const std::vector<LinearTerm>& side = lower_side ? bounds.lower_bounds : bounds.upper_bounds;
    const Value none{lower_side ? Value::MINUS_INF : Value::PLUS_INF, nullptr};
    // t beyond v's value on the chosen side: below it (lower) or above it.
    auto beyond = [&](const Term* t) {
        return holds(lower_side ? mgr_->make_not(mgr_->make_leq(value, t))
                                : mgr_->make_not(mgr_->make_leq(t, value)),
                     model);
    };
    std::vector<const Term*> terms;
    for (const LinearTerm& b : side) {
        terms.push_back(make_term(b, id));
    }
    for (const Term* tj : terms) {
        if (!beyond(tj)) {
            continue;
        }
        bool taken = true;
        for (const Term* tk : terms) {
            // Only terms on the same side of the value compete; otherwise 7 would rule out 3 in
            // that example.
            if (beyond(tk) &&
                !holds(lower_side ? mgr_->make_leq(tk, tj) : mgr_->make_leq(tj, tk), model)) {
                taken = false;
                break;
            }
        }
        if (taken) {
            return Value{lower_side ? Value::PLUS_EPSILON : Value::MINUS_EPSILON, tj};
        }
    }
    return none;
}

// Works on the linear form c * v + rest op constant. The atom comes back unchanged when v has no
// id or its coefficient is 0.
const Term* VtsExistElim::SubstVisitor::apply_subst(const Term* atom) {
    const LinearTerm l = mapper_.make_linear(atom, false);
    const int id = mapper_.variable(var_, true);
    const QNumber c = id == 0 ? QNumber(0L) : l.equation.get_coeff(id);
    if (sgn(c) == 0) {
        return atom;
    }
    const int s = sgn(c);
    const bool less = l.op == LinearTerm::LT || l.op == LinearTerm::LE;
    int op = l.op;
    if (value_->kind != Value::EXACT) {
        // v never equals a finite term at an infinity or an infinitesimal
        // away from it.
        if (l.op == LinearTerm::EQ) {
            return mgr_->make_false();
        }
        if (l.op == LinearTerm::NE) {
            return mgr_->make_true();
        }
    }
    switch (value_->kind) {
    case Value::EXACT:
        break;
    case Value::PLUS_INF:
    case Value::MINUS_INF: {
        // The sign of c * v at the infinity.
        const int dir = value_->kind == Value::PLUS_INF ? s : -s;
        // Finite parts do not count here: 2v <= y is false at plus infinity and -2v <= y is true.
        return (less ? dir < 0 : dir > 0) ? mgr_->make_true() : mgr_->make_false();
    }
    case Value::PLUS_EPSILON:
    case Value::MINUS_EPSILON: {
        // The sign of c * epsilon decides whether the bound becomes strict.
        const int dir = value_->kind == Value::PLUS_EPSILON ? s : -s;
        // t + epsilon <= 3 holds exactly when t < 3, and t - epsilon < 3 exactly when t <= 3.
        // Whether the atom itself was strict makes no difference.
        if (less) {
            op = dir > 0 ? LinearTerm::LT : LinearTerm::LE;
        } else {
            op = dir > 0 ? LinearTerm::GE : LinearTerm::GT;
        }
        break;
    }
    default:
        return atom;
    }
    // Only the replaced v stays on the left: with t for v, 2v + y <= 6 becomes 2t <= 6 - y.
    const Term* r = mgr_->make_times(mgr_->make_number(c), value_->term);
    const Term* k = mgr_->make_number(l.constant);
    for (const Equation::VarCoeff& e : l.equation) {
        if (e.var != id) {
            k = mgr_->make_plus(
                k, mgr_->make_times(mgr_->make_number(e.coeff.neg()), mapper_.term(e.var)));
        }
    }
    const Term* result = make_relation(mgr_, op, r, k);
    return result ? result : atom;
}

VisitAnswer VtsExistElim::SubstVisitor::visit(const Term* t, bool previsit) {
    if (is_atom_of_interest(mgr_, t)) {
        // Atoms are finished on the way down and not entered; other terms are rebuilt on the way
        // up from the results of their children.
        if (previsit) {
            if (occurs_in(var_, t, scratch_)) {
                cache_[t] = apply_subst(t);
            }
            return SKIP_CHILDREN;
        }
        return VISIT_CHILDREN;
    }
    if (previsit) {
        return VISIT_CHILDREN;
    }
    const Term* r = get(t);
    // Only changed terms are stored, so a null from cached tells get to keep the child as it is.
    if (r != t) {
        cache_[t] = r;
    }
    return VISIT_CHILDREN;
}

const Term* VtsExistElim::SubstVisitor::cached(const Term* t) const {
    auto found = cache_.find(t);
    return found == cache_.end() ? nullptr : found->second;
}

const Term* VtsExistElim::SubstVisitor::get(const Term* t) {
    if (t->get_arity() == 0) {
        return t;
    }
    bool changed = false;
    std::vector<const Term*> args;
    for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
        const Term* c = cached(t->get_child(i));
        changed = changed || c != nullptr;
        args.push_back(c ? c : t->get_child(i));
    }
    if (!changed) {
        return t;
    }
    // Has to be a named local that lives past make_term: type checking is off for that call, and
    // the setting found before is handed over to be restored at the end of the scope.
    VarMethodSetter<bool, TermManager> off(mgr_, &TermManager::enable_typechecking, false,
                                           mgr_->is_typechecking_enabled());
    return mgr_->make_term(t->get_symbol(), args);
}

const Term* VtsExistElim::apply_subst(const Term* formula, const Term* var, const Value& value) {
    SubstVisitor cb(mgr_, mapper_, var, value);
    TermVisitor<SubstVisitor> walk(&cb, true, mgr_->get_visit_marks());
    walk.visit(formula, true);
    // Null means that nothing was replaced, and get then returns the formula itself.
    const Term* r = cb.cached(formula);
    return r ? r : cb.get(formula);
}

} // namespace existelim
} // namespace zent
