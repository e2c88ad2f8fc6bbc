/*
 * Turns an application t of an operator into constraints that fix its value, appended to out.
 * Where the meaning depends on a condition, an encoder writes one clause per case with the negated
 * case in front. Quotients and remainders become fresh integer constants named after t's id, and
 * the bit-vector conversions rest on mksum, which reads a bit-vector as a weighted sum of its
 * bits. The result is true except in TimesIteEncoder, which can turn a product down.
 */
#include "zentrov/preprocess/operatorencoders.h"

#include "zentrov/preprocess/termiteencoder.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/hashmap.h"

#include <utility>

namespace zent {

namespace {

// "." + prefix + id, with the term manager's suffix when the name is taken.
const Term* fresh_int_constant(TermManager* mgr, std::ostringstream& name, const char* prefix,
                               const Term* t) {
    // The encoders reuse one stream across calls, so the text of the previous name has to go
    // first.
    name.str("");
    name << "." << prefix << t->get_id();
    return mgr->make_constant(mgr->make_unique_symbol(name.str(), mgr->get_integer_type()));
}

// Doubles 1 k times: k = 0 gives 1, k = 4 gives 16.
QNumber power_of_two(unsigned long k) {
    QNumber p(1);
    const QNumber two(2);
    for (unsigned long i = 0; i < k; ++i) {
        p *= two;
    }
    return p;
}

unsigned long bv_width(TermManager* mgr, const Term* t) {
    unsigned long w = 0;
    mgr->is_bv_type(t->get_symbol()->get_output_type(), &w);
    return w;
}

// The unsigned value of the bit-vector b of width w as an integer term.
const Term* mksum(TermManager* mgr, const Term* b, unsigned long w, std::vector<const Term*>& out) {
    const Term* zero = mgr->make_number(0);
    const Term* sum = zero;
    if (w == 0) {
        return sum;
    }
    TermIteEncoder ite_encoder(mgr, false, 0, false);
    QNumber weight(1);
    const QNumber two(2);
    // Bit i contributes 2^i when set and 0 otherwise, so for w = 4 the bits 1101 sum to 1 + 0 + 4
    // + 8 = 13.
    for (unsigned long i = 0; i < w; ++i) {
        const Term* one = mgr->make_bv_number(1, 1);
        const Term* bit = mgr->make_equal(mgr->make_bv_extract(i, i, b), one);
        const Term* e = mgr->make_term_ite(bit, mgr->make_number(weight), zero);
        // The sum uses e itself, so the constraints for e must go to out as well; a result that is
        // no longer an if-then-else needs none.
        if (mgr->is_term_ite(e->get_symbol(), nullptr)) {
            ite_encoder(mgr, e, out);
        }
        sum = mgr->make_plus(sum, e);
        weight *= two;
    }
    return sum;
}

} // namespace

bool IntModCongrEncoder::operator()(TermManager* mgr, const Term* t,
                                    std::vector<const Term*>& out) {
    mgr->is_int_modular_congruence(t->get_symbol(), &modulus_);
    const Term* x = t->get_child(0);
    const Term* y = t->get_child(1);
    const Term* k1 = fresh_int_constant(mgr, name_, "int_mod_x_", t);
    const Term* k2 = fresh_int_constant(mgr, name_, "int_mod_y_", t);
    const Term* s = mgr->make_plus(y, mgr->make_times(mgr->make_number(modulus_), k1));
    // If t holds, x and y differ by a multiple of the modulus: for modulus 5, x = 11 and y = 1, k1
    // = 2 gives 1 + 10.
    out.push_back(mgr->make_or(mgr->make_not(t), mgr->make_equal(x, s)));
    // If t fails, k2 makes up the rest: for modulus 5, x = 13 and y = 1 need k1 = 2 and k2 = 2.
    // The range 1 to 4 on k2 keeps the cases apart, as k2 = 0 would again be a congruence.
    out.push_back(mgr->make_or(t, mgr->make_equal(x, mgr->make_plus(k2, s))));
    QNumber top = modulus_;
    top -= 1;
    const Term* upper = mgr->make_leq(k2, mgr->make_number(top));
    const Term* lower = mgr->make_leq(mgr->make_number(1), k2);
    const Term* range = mgr->make_and(lower, upper);
    // Modulus 1 has no non-zero remainder: the range only binds where t is
    // false, so every congruence of modulus 1 holds.
    out.push_back(modulus_ == QNumber(1) ? mgr->make_or(t, range) : range);
    return true;
}

bool FloorEncoder::operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) {
    const Term* x = t->get_child(0);
    out.push_back(mgr->make_leq(t, x));
    // The strict bound x < t + 1, written as a negated ≤. For x = -2.5 the two bounds leave the
    // integer t = -3, since -3 ≤ -2.5 holds and -2 ≤ -2.5 does not.
    out.push_back(mgr->make_not(mgr->make_leq(mgr->make_plus(t, mgr->make_number(1)), x)));
    return true;
}

bool TimesIteEncoder::operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) {
    const Term* x = t->get_child(0);
    const Term* y = t->get_child(1);
    // After the swap x is an if-then-else if either factor is one.
    if (!mgr->is_term_ite(x->get_symbol(), nullptr)) {
        std::swap(x, y);
    }
    if (!mgr->is_term_ite(x->get_symbol(), nullptr)) {
        return false;
    }
    std::vector<const Term*> guards;
    std::vector<const Term*> leaves;
    const bool first = collect_terminals(mgr, x, guards, leaves);
    if (first) {
        add_axioms(mgr, t, y, guards, leaves, out);
    }
    // When both factors are if-then-else terms, the leaves of y give axioms too. The vectors are
    // emptied first because a failed collection can leave entries behind.
    if (mgr->is_term_ite(y->get_symbol(), nullptr)) {
        guards.clear();
        leaves.clear();
        if (collect_terminals(mgr, y, guards, leaves)) {
            add_axioms(mgr, t, x, guards, leaves, out);
        }
    }
    return first;
}

bool TimesIteEncoder::collect_terminals(TermManager* mgr, const Term* ite,
                                        std::vector<const Term*>& guards,
                                        std::vector<const Term*>& leaves) {
    std::vector<std::pair<const Term*, const Term*>> stack;
    hsh::HashSet<const Term*> nested;
    const Term* c = ite->get_child(0);
    // Guards grow by conjunction on the way down, so those of the leaves exclude one another and
    // together cover all cases. For ite(c, 2, ite(d, 3, 4)) the result is 4 under ¬c ∧ ¬d, 3 under
    // ¬c ∧ d, then 2 under c.
    stack.emplace_back(ite->get_child(1), c);
    stack.emplace_back(ite->get_child(2), mgr->make_not(c));
    while (!stack.empty()) {
        const auto [u, g] = stack.back();
        stack.pop_back();
        if (mgr->is_term_ite(u->get_symbol(), nullptr)) {
            // A shared if-then-else would have its leaves listed again for another path, and the
            // number of paths can double with each level of sharing.
            if (!nested.insert(u).second) {
                return false;
            }
            const Term* d = u->get_child(0);
            const Term* then_guard = mgr->make_and(g, d);
            const Term* else_guard = mgr->make_and(g, mgr->make_not(d));
            stack.emplace_back(u->get_child(1), then_guard);
            stack.emplace_back(u->get_child(2), else_guard);
        } else if (mgr->is_number(u->get_symbol(), nullptr)) {
            guards.push_back(g);
            leaves.push_back(u);
        } else {
            return false;
        }
    }
    return true;
}

void TimesIteEncoder::add_axioms(TermManager* mgr, const Term* t, const Term* other,
                                 const std::vector<const Term*>& guards,
                                 const std::vector<const Term*>& leaves,
                                 std::vector<const Term*>& out) {
    // One factor of the product is a numeral, so it stays linear in other: a leaf 2 under guard c
    // gives ¬c ∨ t = 2 * other.
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const Term* product = mgr->make_times(leaves[i], other);
        out.push_back(mgr->make_or(mgr->make_not(guards[i]), mgr->make_equal(t, product)));
    }
}

bool IntToBvEncoder::operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) {
    const Term* x = t->get_child(0);
    const unsigned long w = bv_width(mgr, t);
    const Term* zero = mgr->make_number(0);
    const Term* n = mgr->make_leq(zero, x);
    // k counts the whole turns of 2^w that t loses: for w = 4, x = 19 leaves the bits 0011 and k =
    // 1, as 3 + 16 = 19.
    const Term* k = fresh_int_constant(mgr, name_, "int2bv_y_", t);
    out.push_back(mgr->make_leq(zero, k));
    const Term* s1 = mksum(mgr, t, w, out);
    // A negative x is described by its magnitude, so k can stay non-negative: for w = 4 and x =
    // -3, t is 1101, its negation is 0011, and -x = 3 with k = 0.
    const Term* s2 = mksum(mgr, mgr->make_bv_neg(t), w, out);
    const Term* wrap = mgr->make_times(mgr->make_number(power_of_two(w)), k);
    const Term* e1 = mgr->make_equal(x, mgr->make_plus(s1, wrap));
    const Term* e2 =
        mgr->make_equal(mgr->make_times(mgr->make_number(-1), x), mgr->make_plus(s2, wrap));
    // If the sign of x is already decided, n is the constant true or false, and the clause of the
    // case that cannot occur is left out.
    if (n != mgr->make_false()) {
        out.push_back(mgr->make_or(mgr->make_not(n), e1));
    }
    if (n != mgr->make_true()) {
        out.push_back(mgr->make_or(n, e2));
    }
    return true;
}

bool IntFromBvEncoder::operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) {
    const Term* b = t->get_child(0);
    const unsigned long w = bv_width(mgr, b);
    if (tag_ == SymbolTag::INT_FROM_UBV) {
        const Term* s = mksum(mgr, b, w, out);
        out.push_back(mgr->make_equal(t, s));
        return true;
    }
    const Term* one = mgr->make_bv_number(1, 1);
    // The top bit is the sign. When it is set, t is minus the unsigned value of the negated bits:
    // for width 4, 1101 negates to 0011 and gives -3, and 1000 negates to itself and gives -8.
    const Term* neg = mgr->make_equal(mgr->make_bv_extract(w - 1, w - 1, b), one);
    const Term* s1 = mksum(mgr, b, w, out);
    const Term* s2 = mksum(mgr, mgr->make_bv_neg(b), w, out);
    const Term* e1 = mgr->make_equal(t, s1);
    const Term* e2 = mgr->make_equal(t, mgr->make_times(mgr->make_number(-1), s2));
    if (neg != mgr->make_true()) {
        out.push_back(mgr->make_or(neg, e1));
    }
    if (neg != mgr->make_false()) {
        out.push_back(mgr->make_or(mgr->make_not(neg), e2));
    }
    return true;
}

} // namespace zent
