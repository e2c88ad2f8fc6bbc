// Linear normal form and the simplifiers of sums, products, floor, integer
// congruences and arithmetic arguments of applications.
#include "zentrov/simplify/termsimplifications.h"

#include "zentrov/utils/sortimpl.h"

#include <utility>

namespace zent {
namespace termsimpl {

namespace {

const DataType* type_of(const Term* t) {
    return t->get_symbol()->get_output_type();
}

bool is_sum(const TermManager* mgr, const Symbol* s) {
    return s == mgr->get_integer_sum_symbol() || s == mgr->get_rational_sum_symbol();
}

bool is_product(const TermManager* mgr, const Symbol* s) {
    return s == mgr->get_integer_product_symbol() || s == mgr->get_rational_product_symbol();
}

} // namespace

// Walks the terms with a work list of subterms and their factors, pushing each factor down through
// sums and products with a numeral. For 2*x + 3 minus x + 1 the factors start as 1 and -1; x
// collects -1 + 2 = 1 and the constant -1 + 3 = 2. A caller that wants this form alone must pass
// coeffs empty and constant zero.
void poly_norm(TermManager* mgr, const Term* t1, const Term* t2, Args& monomials, CoeffMap& coeffs,
               QNumber& constant, bool& all_int) {
    all_int = true;
    const DataType* int_type = mgr->get_integer_type();
    std::vector<std::pair<const Term*, QNumber>> work;
    work.emplace_back(t1, QNumber(1));
    if (t2) {
        work.emplace_back(t2, QNumber(-1));
    }
    QNumber x;
    QNumber y;
    while (!work.empty()) {
        const Term* q = work.back().first;
        QNumber c = std::move(work.back().second);
        work.pop_back();
        const Symbol* s = q->get_symbol();
        if (mgr->is_number(s, &x)) {
            constant.self_addmul(x, c);
            continue;
        }
        if (is_sum(mgr, s)) {
            work.emplace_back(q->get_child(0), c);
            work.emplace_back(q->get_child(1), std::move(c));
            continue;
        }
        if (is_product(mgr, s)) {
            const Term* a = q->get_child(0);
            const Term* b = q->get_child(1);
            bool a_numeral = mgr->is_number(a->get_symbol(), &x);
            bool b_numeral = mgr->is_number(b->get_symbol(), &y);
            if (a_numeral && b_numeral) {
                constant.self_addmul(x * y, c);
                continue;
            }
            if (b_numeral) {
                work.emplace_back(a, c * y);
                continue;
            }
            if (a_numeral) {
                work.emplace_back(b, c * x);
                continue;
            }
        }
        // Whatever is left is a monomial of its own, including a product of two non-numerals such
        // as x*y, whose factors are not opened.
        coeffs[q] += c;
        if (type_of(q) != int_type) {
            all_int = false;
        }
    }
    // All of coeffs is listed, entries from before the call included, so monomials must come in
    // empty or a term could appear twice. A cancelled term keeps its zero entry in coeffs.
    monomials.reserve(monomials.size() + coeffs.size());
    for (const auto& entry : coeffs) {
        if (sgn(entry.second) != 0) {
            monomials.push_back(entry.first);
        }
    }
    // The map's iteration order is no basis for a normal form; the sort gives equal forms the same
    // monomial order.
    zent::sort(monomials, Term_lt());
}

const Term* poly_to_term(TermManager* mgr, const Args& monomials, const CoeffMap& coeffs,
                         Args& args) {
    const Term* sum = nullptr;
    const DataType* sum_type = nullptr;
    const DataType* int_type = mgr->get_integer_type();
    args.resize(2);
    // Going backwards puts the lowest id outermost: for x, y, z with coefficients 1, 2, 1 the sum
    // grows from z to 2*y + z to x + (2*y + z). Each monomial needs an entry in coeffs.
    for (auto it = monomials.rbegin(); it != monomials.rend(); ++it) {
        const Term* m = *it;
        const QNumber& k = coeffs.find(m)->second;
        const Term* summand = m;
        const DataType* summand_type = type_of(m);
        if (k != 1) {
            const Term* number = mgr->make_number(k);
            // The common supertype picks the product symbol, so a Real coefficient on an Int
            // monomial gives a Real product.
            summand_type = mgr->get_supertype(type_of(number), summand_type);
            args[0] = number;
            args[1] = m;
            summand =
                mgr->do_make_term(summand_type == int_type ? mgr->get_integer_product_symbol()
                                                           : mgr->get_rational_product_symbol(),
                                  args);
        }
        if (!sum) {
            sum = summand;
            sum_type = summand_type;
            continue;
        }
        sum_type = mgr->get_supertype(summand_type, sum_type);
        args[0] = summand;
        args[1] = sum;
        sum = mgr->do_make_term(sum_type == int_type ? mgr->get_integer_sum_symbol()
                                                     : mgr->get_rational_sum_symbol(),
                                args);
    }
    return sum;
}

const Term* PlusSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber p;
    QNumber q;
    bool a_numeral = mgr->is_number(args[0]->get_symbol(), &p);
    bool b_numeral = mgr->is_number(args[1]->get_symbol(), &q);
    if (a_numeral && b_numeral) {
        return mgr->make_number(p + q);
    }
    if (b_numeral && sgn(q) == 0) {
        return args[0];
    }
    if (a_numeral && sgn(p) == 0) {
        return args[1];
    }
    // Ordering by id makes x + y and y + x the same term.
    if (args[1]->get_id() < args[0]->get_id()) {
        std::swap(args[0], args[1]);
    }
    return mgr->do_make_term(s, args);
}

const Term* TimesSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber p;
    QNumber q;
    bool a_numeral = mgr->is_number(args[0]->get_symbol(), &p);
    bool b_numeral = mgr->is_number(args[1]->get_symbol(), &q);
    if (a_numeral && b_numeral) {
        return mgr->make_number(p * q);
    }
    if (b_numeral) {
        if (sgn(q) == 0) {
            return mgr->make_number(0);
        }
        if (q == 1) {
            return args[0];
        }
        // A lone numeral goes first whatever its id, the same shape that poly_to_term builds.
        std::swap(args[0], args[1]);
        return mgr->do_make_term(s, args);
    }
    if (a_numeral) {
        if (sgn(p) == 0) {
            return mgr->make_number(0);
        }
        if (p == 1) {
            return args[1];
        }
        return mgr->do_make_term(s, args);
    }
    if (args[1]->get_id() < args[0]->get_id()) {
        std::swap(args[0], args[1]);
    }
    return mgr->do_make_term(s, args);
}

const Term* FloorSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* t = args[0];
    if (type_of(t) == mgr->get_integer_type()) {
        return t;
    }
    QNumber n;
    if (mgr->is_number(t->get_symbol(), &n)) {
        return mgr->make_number(n.floor());
    }
    // floor(i + r) equals i + floor(r) for an integer i, so the summands are split by type. For i
    // + 5/2 the rest is 5/2 and the result i + 2.
    if (is_sum(mgr, t->get_symbol())) {
        const Term* integer_part = nullptr;
        const Term* rest = nullptr;
        Args work{t->get_child(0), t->get_child(1)};
        while (!work.empty()) {
            const Term* summand = work.back();
            work.pop_back();
            // Testing the type first takes an Int sum whole; only sums of another type are opened.
            if (type_of(summand) == mgr->get_integer_type()) {
                integer_part = integer_part ? mgr->make_plus(integer_part, summand) : summand;
            } else if (is_sum(mgr, summand->get_symbol())) {
                work.push_back(summand->get_child(0));
                work.push_back(summand->get_child(1));
            } else {
                rest = rest ? mgr->make_plus(rest, summand) : summand;
            }
        }
        if (integer_part) {
            // Every summand an integer: the sum is its own floor.
            if (!rest) {
                return integer_part;
            }
            const Term* new_rest;
            if (mgr->is_number(rest->get_symbol(), &n)) {
                new_rest = mgr->make_number(n.floor());
            } else {
                args.assign(1, rest);
                new_rest = mgr->do_make_term(s, args);
            }
            return mgr->make_plus(integer_part, new_rest);
        }
    }
    args.assign(1, t);
    return mgr->do_make_term(s, args);
}

// Brings both sides into the form sum = remainder, so that congruences written differently can
// meet in one term. With modulus 5, 3 - x against y gives the difference -x - y + 3, which becomes
// x + y on the left and 3 on the right. s must be a modular congruence symbol, since its modulus
// is read from it.
const Term* IntModCongrSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber modulus;
    mgr->is_int_modular_congruence(s, &modulus);
    QNumber p;
    QNumber q;
    if (mgr->is_number(args[0]->get_symbol(), &p) && mgr->is_number(args[1]->get_symbol(), &q)) {
        return modulus.divides(p - q) ? mgr->make_true() : mgr->make_false();
    }
    CoeffMap coeffs;
    Args monomials;
    QNumber k;
    bool all_int;
    poly_norm(mgr, args[0], args[1], monomials, coeffs, k, all_int);
    // With every monomial cancelled the constant decides: x + 5 and x differ by 5 and are
    // congruent modulo 5.
    if (monomials.empty()) {
        return modulus.divides(k) ? mgr->make_true() : mgr->make_false();
    }
    // The difference sum + k is congruent to 0. Either the sum changes sign and k becomes the
    // right side, or the sum stays and k is negated; doing both or neither would change the
    // congruence. The positive leading coefficient gives swapped sides the same sum.
    if (sgn(coeffs[monomials[0]]) < 0) {
        for (const Term* m : monomials) {
            coeffs[m].self_neg();
        }
    } else {
        k.self_neg();
    }
    QNumber quotient;
    QNumber remainder;
    k.divmod(modulus, quotient, remainder);
    Args scratch(2);
    // Not null, because the case without monomials has returned above.
    const Term* sum = poly_to_term(mgr, monomials, coeffs, scratch);
    args[0] = sum;
    args[1] = mgr->make_number(remainder);
    return mgr->do_make_term(s, args);
}

// Replaces Int and Real arguments inside args by their monomials in id order with the constant
// last. With x older than y, both 1 + (y + x) and (x + 1) + y become (x + y) + 1.
const Term* UfArgArithSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    if (args.empty()) {
        return mgr->do_make_term(s, args);
    }
    for (const Term*& a : args) {
        const DataType* type = type_of(a);
        if (type != real_type_ && type != int_type_) {
            continue;
        }
        // poly_norm adds to what it is given, so leftovers of the previous argument would leak
        // into this one.
        coeffs_.clear();
        monomials_.clear();
        constant_ = 0;
        bool all_int;
        poly_norm(mgr, a, nullptr, monomials_, coeffs_, constant_, all_int);
        args_.assign(2, nullptr);
        const Term* r = poly_to_term(mgr, monomials_, coeffs_, args_);
        // Without monomials the argument is just its constant, zero included; beside monomials a
        // zero constant is left out.
        if (!r) {
            r = mgr->make_number(constant_);
        } else if (sgn(constant_) != 0) {
            args_[0] = r;
            args_[1] = mgr->make_number(constant_);
            r = mgr->do_make_term(type == int_type_ ? mgr->get_integer_sum_symbol()
                                                    : mgr->get_rational_sum_symbol(),
                                  args_);
        }
        a = r;
    }
    return mgr->do_make_term(s, args);
}

} // namespace termsimpl
} // namespace zent
