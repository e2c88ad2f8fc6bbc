/*
 * Recognises asserted facts that fix a term and turns each into a pair of that term and the value
 * replacing it. A finder matches the shape of the fact, picks a side or summand to solve for,
 * checks that the propagator does not forbid it, and builds the value through the term manager.
 * The outputs count only when the answer is true, since a finder may write them and still refuse.
 * Equivalences and plain equalities pass the value through the propagator's working map, while the
 * other finders return it as built. Registration ties finders to the symbol tag of the facts they
 * are meant for.
 */
#include "zentrov/preprocess/tpsubst.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/qnumber.h"
#include "zentrov/utils/varmethodsetter.h"

namespace zent {
namespace tpsubst {

namespace {

bool is_const(TermManager* mgr, const Term* t) {
    return mgr->is_constant(t->get_symbol());
}

// Finders that solve for a constant test it here. Numerals, applications and other compound terms
// fail the first half, so callers may pass any side of an equation without checking its shape
// first.
bool eligible(ToplevelPropagator* prop, TermManager* mgr, const Term* t) {
    return is_const(mgr, t) && !prop->is_forbidden(t);
}

// Guards against a value that contains the term it replaces, as x := x + 1 would never settle. The
// non-strict mode is used, so forbidden subterms do not count as occurrences. While a candidate
// search runs, occurs answers false, so this passes then and does not by itself prove the value
// free of x.
bool absent(ToplevelPropagator* prop, const Term* x, const Term* y) {
    return !prop->occurs(x, y, false);
}

const DataType* type_of(const Term* t) {
    return t->get_symbol()->get_output_type();
}

// The three steps shared by the equivalence finders; negate wraps the value
// in a negation.
bool solve_iff(ToplevelPropagator* prop, TermManager* mgr, const Term* a, const Term* b,
               bool negate, const Term*& var, const Term*& value) {
    const bool a_const = is_const(mgr, a);
    // When a is no constant, x is b, and eligible still has to confirm that b is one. For p <-> (q
    // and r) the result is p := q and r; for (q and r) <-> p the roles swap and the result is the
    // same.
    const Term* x = a_const ? a : b;
    const Term* y = a_const ? b : a;
    auto take = [&](const Term* v, const Term* other) {
        var = v;
        // The value takes in the substitutions of the current iteration, so it does not bring back
        // constants that the working map already replaces.
        value = prop->rewrite_with_working_map(other);
        if (negate) {
            value = mgr->make_not(value);
        }
        return true;
    };
    if (eligible(prop, mgr, x) && absent(prop, x, y)) {
        return take(x, y);
    }
    // Reached when a is a constant that could not be used, for instance a forbidden one: with p
    // forbidden, p <-> q still gives q := p. Without a_const, b was already tried above.
    if (a_const && eligible(prop, mgr, b) && absent(prop, b, a)) {
        return take(b, a);
    }
    return false;
}

// On success width receives the bit width of the operands. The type is read only after is_equality
// has filled it in, so the order of the two tests matters.
bool is_bv_equality(TermManager* mgr, const Term* f, unsigned long* width) {
    const DataType* type = nullptr;
    return mgr->is_equality(f->get_symbol(), &type) && mgr->is_bv_type(type, width);
}

bool is_numeral(TermManager* mgr, const Term* t, QNumber* value) {
    return mgr->is_number(t->get_symbol(), value);
}

// The extension finders differ only in the extension they look for.
using ExtensionTest = bool (TermManager::*)(const Symbol*, unsigned long*, unsigned long*) const;

// Solves ext(x) = numeral by cutting the numeral down to the width of x. With x of 8 bits extended
// to 16 and the numeral 0x0012, xw is 8 and x becomes bits 7 to 0, which is 0x12. The extension
// may stand on either side; the right one is looked at first.
bool solve_extension(ToplevelPropagator* prop, TermManager* mgr, const Term* f,
                     ExtensionTest is_ext, const Term*& var, const Term*& value) {
    unsigned long w = 0;
    if (!is_bv_equality(mgr, f, &w)) {
        return false;
    }
    const Term* a = f->get_child(0);
    const Term* b = f->get_child(1);
    unsigned long n = 0;
    const Term* e = nullptr;
    const Term* other = nullptr;
    if ((mgr->*is_ext)(b->get_symbol(), &n, &w)) {
        e = b;
        other = a;
    } else if ((mgr->*is_ext)(a->get_symbol(), &n, &w)) {
        e = a;
        other = b;
    } else {
        return false;
    }
    const Term* x = e->get_child(0);
    if (!eligible(prop, mgr, x) || !is_numeral(mgr, other, nullptr)) {
        return false;
    }
    unsigned long xw = 0;
    mgr->is_bv_type(type_of(x), &xw);
    var = x;
    value = mgr->make_bv_extract(xw - 1, 0, other);
    return true;
}

// The constant of a fresh bit-vector named name, the same on every call.
const Term* fresh_bits(TermManager* mgr, const std::string& name, unsigned long width) {
    // Looking the name up first is what makes repeated calls agree. An existing symbol is returned
    // without comparing its width, so a name must determine the width; callers put the bit range
    // into it.
    const Symbol* s = mgr->get_signature()->get_symbol(name.c_str());
    if (!s) {
        s = mgr->make_symbol(name, mgr->get_bv_type(width));
    }
    return mgr->make_constant(s);
}

bool is_sum(TermManager* mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    return s == mgr->get_rational_sum_symbol() || s == mgr->get_integer_sum_symbol();
}

bool is_product(TermManager* mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    return s == mgr->get_rational_product_symbol() || s == mgr->get_integer_product_symbol();
}

} // namespace

bool BoolConstSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                const Term*& var, const Term*& value) {
    if (!eligible(prop, mgr, fact)) {
        return false;
    }
    var = fact;
    value = mgr->make_true();
    return true;
}

bool NegBoolConstSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                   const Term*& var, const Term*& value) {
    if (fact->get_symbol() != mgr->get_not_symbol()) {
        return false;
    }
    const Term* c = fact->get_child(0);
    if (!eligible(prop, mgr, c)) {
        return false;
    }
    var = c;
    value = mgr->make_false();
    return true;
}

bool IffSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                          const Term*& var, const Term*& value) {
    if (fact->get_symbol() != mgr->get_iff_symbol()) {
        return false;
    }
    return solve_iff(prop, mgr, fact->get_child(0), fact->get_child(1), false, var, value);
}

bool NotIffSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                             const Term*& var, const Term*& value) {
    if (fact->get_symbol() != mgr->get_not_symbol()) {
        return false;
    }
    const Term* g = fact->get_child(0);
    if (g->get_symbol() != mgr->get_iff_symbol()) {
        return false;
    }
    // Uses that not (a <-> b) is the same as a <-> not b: from not (p <-> q) comes p := not q.
    return solve_iff(prop, mgr, g->get_child(0), g->get_child(1), true, var, value);
}

bool EqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                         const Term*& var, const Term*& value, bool& keep) {
    keep = false;
    if (!mgr->is_equality(fact->get_symbol(), nullptr)) {
        return false;
    }
    const Term* a = fact->get_child(0);
    const Term* b = fact->get_child(1);
    const DataType* int_type = mgr->get_integer_type();
    const DataType* real_type = mgr->get_rational_type();
    // Tells whether the opposite direction, b := a, is still worth trying once a := b has failed.
    bool second = is_const(mgr, a);
    const Term* x = second ? a : b;
    const Term* y = second ? b : a;
    // An integer constant must not receive a real-typed value, but a real constant may receive an
    // integer one. For integer n and real r, n = r is therefore turned round to r := n. The
    // swapped x may be no constant at all, which eligible then rejects.
    if (type_of(x) == int_type && type_of(y) == real_type) {
        std::swap(x, y);
        second = false;
    }
    if (eligible(prop, mgr, x) && absent(prop, x, y)) {
        var = x;
        value = prop->rewrite_with_working_map(y);
        return true;
    }
    // Repeats the type rule for the opposite direction: with real a and integer b, a := b was the
    // only allowed choice, so its failure ends the attempt.
    if (second && !(type_of(b) == int_type && type_of(a) == real_type) && eligible(prop, mgr, b) &&
        absent(prop, b, a)) {
        var = b;
        value = prop->rewrite_with_working_map(a);
        return true;
    }
    return false;
}

bool RatPolyEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                const Term*& var, const Term*& value) {
    if (!mgr->is_equality(fact->get_symbol(), nullptr)) {
        return false;
    }
    const Term* l = fact->get_child(0);
    const Term* r = fact->get_child(1);
    const DataType* lt = type_of(l);
    const DataType* int_type = mgr->get_integer_type();
    const DataType* real_type = mgr->get_rational_type();
    if (lt != int_type && lt != real_type) {
        return false;
    }
    // The sums and products below are built with simplification switched off while this object is
    // in scope.
    VarMethodSetter<bool, TermManager> plain(mgr, &TermManager::enable_simplifications, false,
                                             mgr->is_simplification_enabled());

    // The summand to solve for: the first eligible constant, alone or
    // under the coefficient -1, met walking the sum from the right.
    const Term* chosen = nullptr;
    const Term* x = nullptr;
    bool positive = true;
    QNumber coefficient;
    stack_.clear();
    stack_.push_back(l);
    while (!stack_.empty() && !chosen) {
        const Term* u = stack_.back();
        stack_.pop_back();
        // Only the coefficient -1 is accepted, as solving then needs negation and no division. A
        // summand such as 2*x is passed over, and the walk goes on to the next one.
        if (is_product(mgr, u) && is_numeral(mgr, u->get_child(0), &coefficient) &&
            coefficient == QNumber(-1) && eligible(prop, mgr, u->get_child(1))) {
            chosen = u;
            x = u->get_child(1);
            positive = false;
        } else if (eligible(prop, mgr, u)) {
            chosen = u;
            x = u;
        } else if (is_sum(mgr, u)) {
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                stack_.push_back(u->get_child(i));
            }
        }
    }
    // The search stops early with summands still stacked. They must go, because the second walk
    // starts again from l and would otherwise count them twice.
    stack_.clear();
    if (!chosen) {
        return false;
    }

    const Term* minus_one = mgr->make_number(-1);
    // A numeral is negated in place, so that the value folds when its
    // constants are substituted by numerals.
    QNumber k;
    auto negated = [&](const Term* t) {
        if (!is_numeral(mgr, t, &k)) {
            return mgr->make_times(minus_one, t);
        }
        k.self_neg();
        return mgr->make_number(k);
    };
    const Term* rest = nullptr;
    bool skipped = false;
    stack_.push_back(l);
    while (!stack_.empty()) {
        const Term* u = stack_.back();
        stack_.pop_back();
        if (is_sum(mgr, u)) {
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                stack_.push_back(u->get_child(i));
            }
            continue;
        }
        // Drops one occurrence only. In x + x = 4 the second x stays in the rest as -1*x, so the
        // value mentions x and the occurrence test below can see it.
        if (u == chosen && !skipped) {
            skipped = true;
            continue;
        }
        // A positive x moves the other summands across the equation: 3 + x + y = 10 gives y := (-3
        // + -1*x) + 10. Under -1 they keep their sign and r is negated instead: z + -1*x = 5 gives
        // x := z + -5. Prepending each summand restores the left-to-right order that the stack
        // reversed.
        const Term* s = positive ? negated(u) : u;
        rest = rest ? mgr->make_plus(s, rest) : s;
    }
    const Term* v = positive ? r : negated(r);
    if (rest) {
        v = mgr->make_plus(rest, v);
    }
    if (!absent(prop, x, v)) {
        return false;
    }
    var = x;
    value = v;
    // The outputs are already written here, yet an integer constant with a real-typed value is
    // still refused.
    return !(type_of(x) == int_type && type_of(v) == real_type);
}

bool BVZextEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                               const Term*& var, const Term*& value) {
    return solve_extension(prop, mgr, fact, &TermManager::is_bv_zero_extend, var, value);
}

bool BVSextEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                               const Term*& var, const Term*& value) {
    return solve_extension(prop, mgr, fact, &TermManager::is_bv_sign_extend, var, value);
}

bool BVSelectEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                 const Term*& var, const Term*& value) {
    unsigned long width = 0;
    if (!is_bv_equality(mgr, fact, &width)) {
        return false;
    }
    const Term* a = fact->get_child(0);
    const Term* b = fact->get_child(1);
    unsigned long h = 0;
    unsigned long l = 0;
    unsigned long w = 0;
    const Term* e = b;
    const Term* n = a;
    if (!mgr->is_bv_extract(b->get_symbol(), &h, &l, &w)) {
        e = a;
        n = b;
        if (!mgr->is_bv_extract(a->get_symbol(), &h, &l, &w)) {
            return false;
        }
    }
    const Term* x = e->get_child(0);
    if (!is_numeral(mgr, n, nullptr) || !eligible(prop, mgr, x)) {
        return false;
    }
    // The id of the extract and the bit range make up the name, so meeting the same fact again
    // yields the same constants and the same value.
    const std::string stem = ".ruw" + std::to_string(e->get_id()) + "_";
    const Term* v = n;
    const Term* high = nullptr;
    const Term* low = nullptr;
    // Bits of x outside h..l are not fixed by the fact and become fresh constants. With w = 8, h =
    // 5 and l = 2, a 4-bit numeral gets 2 high bits (7 to 6) and 2 low bits (1 to 0), again 8 in
    // total. An extract reaching an end of x needs no padding there, and zero-width constants are
    // never made.
    if (h + 1 < w) {
        high =
            fresh_bits(mgr, stem + std::to_string(w - 1) + "_" + std::to_string(h + 1), w - 1 - h);
        v = mgr->make_bv_concat(high, v);
    }
    if (l > 0) {
        low = fresh_bits(mgr, stem + std::to_string(l - 1) + "_0", l);
        v = mgr->make_bv_concat(v, low);
    }
    var = x;
    value = v;
    if (high) {
        prop->notify_introduced_var(high);
    }
    if (low) {
        prop->notify_introduced_var(low);
    }
    return true;
}

bool BVDiseqOneSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                 const Term*& var, const Term*& value) {
    if (fact->get_symbol() != mgr->get_not_symbol()) {
        return false;
    }
    const Term* g = fact->get_child(0);
    unsigned long w = 0;
    // Ruling out one value fixes the other only at width 1: y != 0 gives 1, and y != 1 gives 0.
    if (!is_bv_equality(mgr, g, &w) || w != 1) {
        return false;
    }
    QNumber c;
    const Term* y = nullptr;
    if (is_numeral(mgr, g->get_child(0), &c)) {
        y = g->get_child(1);
    } else if (is_numeral(mgr, g->get_child(1), &c)) {
        y = g->get_child(0);
    } else {
        return false;
    }
    if (!eligible(prop, mgr, y)) {
        return false;
    }
    var = y;
    value = mgr->make_bv_number(c == QNumber(0) ? 1 : 0, 1);
    return true;
}

bool ArrayReadEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                  const Term*& var, const Term*& value, bool& keep) {
    // The substituted term is a read, not a constant, so replacing it does not say what the array
    // holds. The equality stays to constrain the array for other terms, such as a read at a
    // symbolic index.
    keep = true;
    if (!mgr->is_equality(fact->get_symbol(), nullptr)) {
        return false;
    }
    auto is_read = [mgr](const Term* t) {
        return mgr->is_array_read(t->get_symbol(), nullptr, nullptr);
    };
    const Term* a = fact->get_child(0);
    const Term* b = fact->get_child(1);
    const Term* e = nullptr;
    const Term* o = nullptr;
    if (is_read(b)) {
        e = b;
        o = a;
    } else if (is_read(a)) {
        e = a;
        o = b;
    } else {
        return false;
    }
    if (!is_numeral(mgr, e->get_child(1), nullptr) || prop->is_forbidden(e)) {
        return false;
    }
    std::vector<const Term*> stack;
    hsh::HashSet<const Term*> seen;
    // The value must be free of reads, which also keeps e out of its own value. If both sides are
    // reads, b is chosen as e and the walk stops at a, so the fact is refused.
    const bool no_read = walk_distinct_subterms(
        o, stack, seen, [&](const Term* u) { return is_read(u) ? STOP_VISIT : VISIT_CHILDREN; });
    if (!no_read) {
        return false;
    }
    var = e;
    value = o;
    return true;
}

// The propagator takes ownership of the finders, so each registration gets its own new object.
// Finders sharing a tag tell their facts apart themselves, as the three under NOT do by looking
// below the negation. ArrayReadEqSubst is not in this set and has to be registered separately.
void register_standard_substitutions(ToplevelPropagator* prop) {
    prop->register_substitution(SymbolTag::EQ, new EqSubst());
    prop->register_substitution(SymbolTag::EQ, new RatPolyEqSubst());
    prop->register_substitution(SymbolTag::IFF, new IffSubst());
    prop->register_substitution(SymbolTag::NOT, new NotIffSubst());
    prop->register_substitution(SymbolTag::UNKNOWN, new BoolConstSubst());
    prop->register_substitution(SymbolTag::NOT, new NegBoolConstSubst());
    prop->register_substitution(SymbolTag::EQ, new BVZextEqSubst());
    prop->register_substitution(SymbolTag::EQ, new BVSextEqSubst());
    prop->register_substitution(SymbolTag::EQ, new BVSelectEqSubst());
    prop->register_substitution(SymbolTag::NOT, new BVDiseqOneSubst());
}

} // namespace tpsubst
} // namespace zent
