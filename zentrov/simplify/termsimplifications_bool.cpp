// Simplifiers of the Boolean connectives, if-then-else, equality and
// arithmetic inequality, and the value test.
#include "zentrov/simplify/termsimplifications.h"

#include <utility>

namespace zent {
namespace termsimpl {

// Three-way comparison of two array terms that is_value accepts. GenericEqSimpl reads a negative
// result as different and a positive one as equal; on zero the question stays open and the
// equality is built as a term.
int eval_array_values(TermManager* mgr, const Term* a, const Term* b);

namespace {

bool is_numeral(const TermManager* mgr, const Term* t) {
    return mgr->is_number(t->get_symbol(), nullptr);
}

const DataType* type_of(const Term* t) {
    return t->get_symbol()->get_output_type();
}

// Whether one argument is the negation of the other (their symbols differ).
bool complementary(const TermManager* mgr, const Term* a, const Term* b) {
    const Symbol* not_symbol = mgr->get_not_symbol();
    // A term and its negation have different head symbols, since NotSimpl strips a double negation
    // instead of building it, so equal symbols end the test early. The comparison below is by
    // pointer: it finds x against not(x), but not opposites written in another way, such as x < y
    // against y <= x.
    if (a->get_symbol() == b->get_symbol()) {
        return false;
    }
    return (a->get_symbol() == not_symbol && a->get_child(0) == b) ||
           (b->get_symbol() == not_symbol && b->get_child(0) == a);
}

// Puts the argument with the lower id first, so that f(a, b) and f(b, a) are requested with the
// same argument list. With ids 9 and 4 the two are swapped inside args itself, so s must be
// commutative.
const Term* build_ordered(TermManager* mgr, const Symbol* s, Args& args) {
    if (args[1]->get_id() < args[0]->get_id()) {
        std::swap(args[0], args[1]);
    }
    return mgr->do_make_term(s, args);
}

} // namespace

const Term* NotSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* t = args[0];
    if (t == mgr->make_true()) {
        return mgr->make_false();
    }
    if (t == mgr->make_false()) {
        return mgr->make_true();
    }
    // not(not(x)) gives back x itself. complementary depends on this when it lets equal head
    // symbols rule out a negated pair.
    if (t->get_symbol() == mgr->get_not_symbol()) {
        return t->get_child(0);
    }
    return mgr->do_make_term(s, args);
}

namespace {

// For c of the form t = k or k = t, with t one bit wide and k a numeral: t
// when k is 1, bvnot(t) when k is 0; null otherwise.
const Term* tested_bit(TermManager* mgr, const Term* c) {
    if (!mgr->is_equality(c->get_symbol(), nullptr)) {
        return nullptr;
    }
    const Term* t = c->get_child(0);
    const Term* k = c->get_child(1);
    QNumber value;
    // Whichever side the numeral is on, value ends up holding it, and after the swap t is the
    // tested term and k the numeral.
    if (mgr->is_number(t->get_symbol(), &value)) {
        std::swap(t, k);
    } else if (!mgr->is_number(k->get_symbol(), &value)) {
        return nullptr;
    }
    unsigned long width = 0;
    // Only a one-bit t makes the test equivalent to the bit: for a wider t, failing t = 1 would
    // not mean t = 0, so bvnot(t) or t could not stand for the condition.
    if (!mgr->is_bv_type(t->get_symbol()->get_output_type(), &width) || width != 1) {
        return nullptr;
    }
    return value == QNumber(1) ? t : mgr->make_bv_not(t);
}

// ite(t = 1, x, 0) is x AND t repeated over the width: a mask, no branch.
const Term* masked(TermManager* mgr, const Term* bit, const Term* x, unsigned long width) {
    // Extending by width - 1 copies the bit into each position. For width 8, bit 1 becomes
    // 11111111 and keeps x, while bit 0 becomes 00000000 and clears it. At width 1 the bit is
    // already the mask.
    const Term* mask = width == 1 ? bit : mgr->make_bv_sign_extend(width - 1, bit);
    return mgr->make_bv_and(x, mask);
}

bool is_zero(TermManager* mgr, const Term* t) {
    QNumber value;
    return mgr->is_number(t->get_symbol(), &value) && value == QNumber(0);
}

} // namespace

const Term* TermIteSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    if (args[0] == mgr->make_true()) {
        return args[1];
    }
    if (args[0] == mgr->make_false()) {
        return args[2];
    }
    if (args[1] == args[2]) {
        return args[1];
    }
    unsigned long width = 0;
    if (mgr->is_bv_type(s->get_output_type(), &width) &&
        (is_zero(mgr, args[1]) || is_zero(mgr, args[2]))) {
        // A zero else-branch keeps args[1] where the condition holds. A zero then-branch keeps
        // args[2] where it fails, hence the inverted bit: ite(t = 0, 0, y) has bit bvnot(t), so y
        // is masked with the negation of that, which equals t. If the condition is no one-bit
        // test, the ordinary ite is built.
        if (const Term* bit = tested_bit(mgr, args[0])) {
            return is_zero(mgr, args[2]) ? masked(mgr, bit, args[1], width)
                                         : masked(mgr, mgr->make_bv_not(bit), args[2], width);
        }
    }
    return mgr->do_make_term(s, args);
}

const Term* AndSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* a = args[0];
    const Term* b = args[1];
    if (a == b || a == mgr->make_true()) {
        return b;
    }
    if (b == mgr->make_true() || a == mgr->make_false()) {
        return a;
    }
    if (b == mgr->make_false()) {
        return b;
    }
    // The constants are settled before this point, so what reaches build_ordered is a pair of
    // distinct operands, neither of them true or false.
    if (complementary(mgr, a, b)) {
        return mgr->make_false();
    }
    return build_ordered(mgr, s, args);
}

const Term* OrSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* a = args[0];
    const Term* b = args[1];
    if (a == b) {
        return b;
    }
    if (a == mgr->make_true()) {
        return a;
    }
    if (b == mgr->make_true() || a == mgr->make_false()) {
        return b;
    }
    if (b == mgr->make_false()) {
        return a;
    }
    // The dual of the rule in AndSimpl: one of x and not(x) holds, so the disjunction is true.
    if (complementary(mgr, a, b)) {
        return mgr->make_true();
    }
    return build_ordered(mgr, s, args);
}

const Term* IffSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* a = args[0];
    const Term* b = args[1];
    if (a == b) {
        return mgr->make_true();
    }
    if (a == mgr->make_true()) {
        return b;
    }
    if (b == mgr->make_true()) {
        return a;
    }
    if (a == mgr->make_false()) {
        return mgr->make_not(b);
    }
    if (b == mgr->make_false()) {
        return mgr->make_not(a);
    }
    // x and not(x) differ under each assignment, so the equivalence is false.
    if (complementary(mgr, a, b)) {
        return mgr->make_false();
    }
    return build_ordered(mgr, s, args);
}

// Serves both a = b and a <= b over numbers, with s telling which. Same terms, two numerals and
// equalities between simple terms are settled first. The rest is brought to a linear form with
// coprime integer coefficients, the first one positive, so 2x <= 2y and x <= y end as the same
// term. Other types go to generic_.
const Term* EqLeqSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* a = args[0];
    const Term* b = args[1];
    if (a == b) {
        return mgr->make_true();
    }
    const DataType* ta = type_of(a);
    if (ta != real_type_ && ta != int_type_) {
        return generic_(mgr, s, args);
    }
    bool equality = mgr->is_equality(s, nullptr);
    QNumber p;
    QNumber q;
    bool a_numeral = mgr->is_number(a->get_symbol(), &p);
    bool b_numeral = mgr->is_number(b->get_symbol(), &q);
    if (a_numeral && b_numeral) {
        bool holds = equality ? p == q : p <= q;
        return holds ? mgr->make_true() : mgr->make_false();
    }
    // With uninterpreted heads or a numeral on each side there is nothing to normalise, so the
    // polynomial step is skipped. The numeral moves to the right, and p and q swap with it so that
    // q is its value: 1/2 = n for an integer n is recognised as false here.
    if (equality && (a_numeral || !mgr->is_interpreted(a->get_symbol())) &&
        (b_numeral || !mgr->is_interpreted(b->get_symbol()))) {
        if (!a_numeral && !b_numeral) {
            return build_ordered(mgr, s, args);
        }
        if (a_numeral) {
            std::swap(args[0], args[1]);
            std::swap(p, q);
        }
        if (type_of(args[0]) == int_type_ && !q.is_integer()) {
            return mgr->make_false();
        }
        return mgr->do_make_term(s, args);
    }

    // Linear case: a - b as sum of coefficient times monomial plus k.
    CoeffMap coeffs;
    Args monomials;
    QNumber k;
    bool all_int = true;
    poly_norm(mgr, a, b, monomials, coeffs, k, all_int);
    QNumber scale(1);
    // The lcm of the denominators makes the coefficients integers: x/2 + y/3 + 1 takes scale 6 and
    // becomes 3x + 2y + 6. Dividing by their gcd then makes them coprime. k is scaled alongside
    // but may remain a fraction.
    for (const Term* m : monomials) {
        scale = lcm(scale, coeffs[m].get_den());
    }
    QNumber divisor;
    for (const Term* m : monomials) {
        QNumber& c = coeffs[m];
        c *= scale;
        divisor = gcd(divisor, c);
    }
    k *= scale;
    // Without monomials the divisor is still 0 and must not divide k; the constant test below then
    // needs only the sign of k.
    if (sgn(divisor) != 0) {
        for (const Term* m : monomials) {
            coeffs[m] /= divisor;
        }
        k /= divisor;
    }
    if (monomials.empty()) {
        bool holds = equality ? sgn(k) == 0 : sgn(k) <= 0;
        return holds ? mgr->make_true() : mgr->make_false();
    }
    // Now: sum of coefficient times monomial R k, with R =, <= or >=.
    bool reversed = false;
    // From sum + k <= 0, a positive first coefficient gives sum <= -k. A negative one gives -sum
    // >= k, where k keeps its sign and the relation turns round. An equality is negated without
    // being reversed.
    if (sgn(coeffs[monomials[0]]) < 0) {
        for (const Term* m : monomials) {
            coeffs[m].self_neg();
        }
        reversed = !equality;
    } else {
        k.self_neg();
    }
    // Integer terms with integer coefficients sum to an integer, so a fractional bound can be
    // tightened. 2x + 3 <= 4y gives x - 2y <= -3/2 and then <= -2; 3 <= 2x gives x >= 3/2 and then
    // x >= 2. As k is not an integer here, floor plus one is its ceiling.
    if (all_int && !k.is_integer()) {
        if (equality) {
            return mgr->make_false();
        }
        k = reversed ? k.floor() + 1 : k.floor();
    }
    if (monomials.size() == 1) {
        // The gcd and sign steps have left this coefficient at 1, so the bound is k with its
        // rounding kept.
        const Term* m = monomials[0];
        args[0] = m;
        args[1] = mgr->make_number(k / coeffs[m]);
    } else if (monomials.size() == 2 && sgn(k) == 0 &&
               abs(coeffs[monomials[0]]) == abs(coeffs[monomials[1]]) &&
               sgn(coeffs[monomials[1]]) < 0) {
        // x - y compared with 0 is written as x compared with y, with no polynomial. The sign step
        // made the first coefficient positive, so the negative one has to be the second.
        args[0] = monomials[0];
        args[1] = monomials[1];
    } else {
        Args scratch(2);
        args[0] = poly_to_term(mgr, monomials, coeffs, scratch);
        args[1] = mgr->make_number(k);
    }
    // s can only say <=, so x >= 2 is built as 2 <= x.
    if (reversed) {
        std::swap(args[0], args[1]);
    }
    return mgr->do_make_term(s, args);
}

const Term* GenericEqSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* a = args[0];
    const Term* b = args[1];
    if (a == b) {
        return mgr->make_true();
    }
    bool a_numeral = is_numeral(mgr, a);
    bool b_numeral = is_numeral(mgr, b);
    // The pointer test above has failed, so these numerals differ. This needs numerals of one type
    // to be shared and canonical, as the single NaN pattern is for floats.
    if (a_numeral && b_numeral) {
        return mgr->make_false();
    }
    if (mgr->is_array_type(type_of(a), nullptr, nullptr)) {
        const Symbol* sa = a->get_symbol();
        const Symbol* sb = b->get_symbol();
        // Constant arrays are equal exactly when their elements are, so the comparison moves to
        // the elements.
        if (mgr->is_array_const(sa, nullptr, nullptr) &&
            mgr->is_array_const(sb, nullptr, nullptr)) {
            return mgr->make_equal(a->get_child(0), b->get_child(0));
        }
        if (is_value(mgr, a, true) && is_value(mgr, b, true)) {
            int r = eval_array_values(mgr, a, b);
            if (r < 0) {
                return mgr->make_false();
            }
            if (r > 0) {
                return mgr->make_true();
            }
        }
    }
    // The array steps refilled the manager's argument vector, not args, but
    // a and b are rebuilt from the copies all the same.
    args.assign({a, b});
    if (a_numeral != b_numeral) {
        if (a_numeral) {
            std::swap(args[0], args[1]);
        }
        return mgr->do_make_term(s, args);
    }
    return build_ordered(mgr, s, args);
}

// Tells whether t is a literal value of its type. With named set, a symbol whose name starts with
// '@' also counts, but only for types that none of the earlier branches handles. The flag is
// passed down to array indexes and elements.
bool is_value(TermManager* mgr, const Term* t, bool named) {
    const DataType* type = type_of(t);
    if (type == mgr->get_bool_type()) {
        return t == mgr->make_true() || t == mgr->make_false();
    }
    if (type == mgr->get_integer_type() || type == mgr->get_rational_type() ||
        mgr->is_bv_type(type, nullptr) || mgr->is_fp_type(type, nullptr, nullptr)) {
        return is_numeral(mgr, t);
    }
    if (mgr->is_fprounding_type(type)) {
        const Symbol* s = t->get_symbol();
        return mgr->is_fprounding_even(s) || mgr->is_fprounding_zero(s) ||
               mgr->is_fprounding_plus_inf(s) || mgr->is_fprounding_minus_inf(s);
    }
    if (mgr->is_array_type(type, nullptr, nullptr)) {
        // Follows the chain of writes in a loop and recurses only for indexes and elements, so a
        // long chain does not deepen the stack. Writing 5 at index 1 of the constant array of 0 is
        // a value; a chain that ends in an array variable is not.
        for (;;) {
            const Symbol* s = t->get_symbol();
            if (mgr->is_array_write(s, nullptr, nullptr)) {
                if (!is_value(mgr, t->get_child(1), named) ||
                    !is_value(mgr, t->get_child(2), named)) {
                    return false;
                }
                t = t->get_child(0);
            } else if (mgr->is_array_const(s, nullptr, nullptr)) {
                return is_value(mgr, t->get_child(0), named);
            } else {
                return false;
            }
        }
    }
    return named && t->get_symbol()->get_name()[0] == '@';
}

} // namespace termsimpl
} // namespace zent
