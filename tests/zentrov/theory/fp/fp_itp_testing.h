// Helpers of the floating-point interpolation tests: an environment whose
// terms the tests build from SMT-LIB text, random literals over a side's
// variables of a tiny format, and the check of an interpolant by the solver
// itself (in fresh environments A and not I and I and B are unsatisfiable,
// and I's symbols occur on both sides).
#ifndef TESTS_ZENTROV_THEORY_FP_FP_ITP_TESTING_H
#define TESTS_ZENTROV_THEORY_FP_FP_ITP_TESTING_H

#include "zentrov/api/capi.h"
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fpitp {

using Options = std::vector<std::pair<std::string, std::string>>;

// (exponent width, significand width without the hidden bit).
struct TinyFormat {
    unsigned e;
    unsigned s;
    unsigned width() const { return e + s + 1; }
    std::string sort() const {
        return "(_ FloatingPoint " + std::to_string(e) + " " + std::to_string(s + 1) + ")";
    }
};

inline std::string binary(unsigned v, unsigned w) {
    std::string s;
    for (unsigned i = w; i-- > 0;) {
        s += ((v >> i) & 1) ? '1' : '0';
    }
    return s;
}

// The variables of one side, or of both.
struct Side {
    std::vector<std::string> floats;
    std::vector<std::string> roundings;
};

// Random literals as SMT-LIB text over a side's variables: comparisons,
// equalities and classifications of small arithmetic terms, rounded in a
// concrete or a symbolic mode, and equalities of rounding modes.
class LiteralGen {
public:
    // With roundings, symbolic rounding modes and their equalities are frequent.
    LiteralGen(unsigned seed, TinyFormat f, bool roundings = false)
        : rng_(seed), f_(f), roundings_(roundings) {}

    std::string literal(const Side& side) {
        const std::string a = atom(side);
        return below(4) == 0 ? "(not " + a + ")" : a;
    }

    std::string atom(const Side& side) {
        if (!side.roundings.empty() && below(roundings_ ? 4 : 10) == 0) {
            const std::string r = pick(side.roundings);
            return "(= " + r + " " + concrete_rounding() + ")";
        }
        static const char* const binary_ops[] = {"fp.leq", "fp.lt", "fp.eq", "="};
        static const char* const unary_ops[] = {"fp.isNaN", "fp.isZero", "fp.isInfinite",
                                                "fp.isSubnormal"};
        // Every draw in its own statement: the same problems whatever order a
        // compiler gives the operands.
        if (below(5) == 0) {
            const char* op = unary_ops[below(4)];
            return std::string("(") + op + " " + term(side, 1) + ")";
        }
        // A variable on one side keeps most atoms to the symbols of one side.
        const char* op = binary_ops[below(4)];
        const std::string lhs = pick(side.floats);
        const std::string rhs = term(side, 1);
        return std::string("(") + op + " " + (below(2) ? lhs + " " + rhs : rhs + " " + lhs) + ")";
    }

    std::string term(const Side& side, int depth) {
        if (depth == 0 || below(3) == 0) {
            return below(3) == 0 ? constant() : pick(side.floats);
        }
        static const char* const ops[] = {"fp.add", "fp.sub", "fp.mul", "fp.div"};
        switch (below(6)) {
        case 0:
            return "(fp.neg " + term(side, depth - 1) + ")";
        case 1:
            return "(fp.abs " + term(side, depth - 1) + ")";
        default: {
            const char* op = ops[below(4)];
            const std::string r = rounding(side);
            const std::string x = term(side, depth - 1);
            const std::string y = term(side, depth - 1);
            return std::string("(") + op + " " + r + " " + x + " " + y + ")";
        }
        }
    }

    std::string constant() {
        const unsigned bits = below(1u << f_.width());
        const unsigned exp = (bits >> f_.s) & ((1u << f_.e) - 1);
        const unsigned mant = bits & ((1u << f_.s) - 1);
        if (exp == (1u << f_.e) - 1 && mant != 0) {
            return "(_ NaN " + std::to_string(f_.e) + " " + std::to_string(f_.s + 1) + ")";
        }
        return "(fp #b" + binary(bits >> (f_.e + f_.s), 1) + " #b" + binary(exp, f_.e) + " #b" +
               binary(mant, f_.s) + ")";
    }

    std::string concrete_rounding() {
        static const char* const modes[] = {"RNE", "RTZ", "RTP", "RTN"};
        return modes[below(4)];
    }

    std::string rounding(const Side& side) {
        if (!side.roundings.empty() && below(roundings_ ? 2 : 3) == 0) {
            return pick(side.roundings);
        }
        return concrete_rounding();
    }

    unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    std::mt19937& rng() { return rng_; }

private:
    const std::string& pick(const std::vector<std::string>& v) { return v[below(v.size())]; }

    std::mt19937 rng_;
    TinyFormat f_;
    bool roundings_;
};

// The message of the Error that f raises, or "<none>".
template <class Error> std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "<none>";
}

// The uninterpreted constants of a term, by name.
inline int collect_constants(zent_env env, zent_term t, int preorder, void* data) {
    if (preorder && zent_term_is_constant(env, t) == 1) {
        char* n = zent_decl_get_name(zent_term_get_decl(t));
        static_cast<std::set<std::string>*>(data)->insert(n ? n : "");
        zent_free(n);
    }
    return 0;
}

// An environment with floats a0 a1 (A), b0 b1 (B) and s0 s1 (shared) of one
// format and rounding-mode constants ra (A), rb (B) and rs (shared). The
// rounding-mode sort has five values; the theory solvers, and interpolants
// taken from them directly, know the four named ones, and with FOUR_NAMED
// every check reads ra, rb and rs as one of those.
class Harness {
public:
    enum RoundingModes { FIVE, FOUR_NAMED };
    Harness(const Options& options, TinyFormat f, RoundingModes modes = FIVE)
        : f_(f), modes_(modes) {
        zent_config cfg = zent_create_config();
        for (const auto& o : options) {
            EXPECT_EQ(zent_set_option(cfg, o.first.c_str(), o.second.c_str()), 0) << o.first;
        }
        env_ = zent_create_env(cfg);
        zent_destroy_config(cfg);
        zent_type fp = zent_get_fp_type(env_, f.e, f.s);
        zent_type rm = zent_get_fp_roundingmode_type(env_);
        for (const char* n : {"a0", "a1", "b0", "b1", "s0", "s1"}) {
            zent_declare_function(env_, n, fp);
        }
        for (const char* n : {"ra", "rb", "rs"}) {
            zent_declare_function(env_, n, rm);
        }
    }
    ~Harness() { zent_destroy_env(env_); }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    static Side side_a() { return {{"a0", "a1", "s0", "s1"}, {"ra", "rs"}}; }
    static Side side_b() { return {{"b0", "b1", "s0", "s1"}, {"rb", "rs"}}; }

    zent_env env() const { return env_; }
    zent::TermManager* tm() const { return zent::capi::env_of(env_)->get_term_manager(); }
    zent::DpllSolver* dpll() const { return zent::capi::env_of(env_)->get_dpll_solver(); }

    zent_term parse(const std::string& text) {
        zent_term t = zent_from_string(env_, text.c_str());
        EXPECT_FALSE(ZENT_ERROR_TERM(t)) << text << ": " << zent_last_error_message(env_);
        return t;
    }
    const zent::Term* term(const std::string& text) {
        return static_cast<const zent::Term*>(parse(text).repr);
    }
    static zent_term wrap(const zent::Term* t) { return zent::capi::mk(t); }

    std::set<std::string> constants_of(const std::vector<zent_term>& formulas) const {
        std::set<std::string> out;
        for (zent_term f : formulas) {
            EXPECT_EQ(zent_visit_term(env_, f, collect_constants, &out), 0);
        }
        return out;
    }

    // Solves the formulas in a fresh environment (default settings) over the
    // same terms.
    zent_result solve_fresh(const std::vector<zent_term>& formulas) const {
        zent_config cfg = zent_create_config();
        zent_env fresh = zent_create_shared_env(cfg, env_);
        zent_destroy_config(cfg);
        for (zent_term f : formulas) {
            EXPECT_EQ(zent_assert_formula(fresh, f), 0) << zent_last_error_message(fresh);
        }
        if (modes_ == FOUR_NAMED) {
            for (const char* r : {"ra", "rb", "rs"}) {
                const std::string named = std::string("(or (= ") + r + " RNE) (= " + r +
                                          " RTZ) (= " + r + " RTP) (= " + r + " RTN))";
                EXPECT_EQ(zent_assert_formula(fresh, zent_from_string(env_, named.c_str())), 0);
            }
        }
        const zent_result r = zent_solve(fresh);
        EXPECT_NE(r, ZENT_UNKNOWN) << zent_last_error_message(fresh);
        zent_destroy_env(fresh);
        return r;
    }

    // A implies I, I is inconsistent with B, and I's symbols occur in both.
    void check_interpolant(const std::vector<zent_term>& a, const std::vector<zent_term>& b,
                           zent_term itp, const std::string& what) const {
        ASSERT_FALSE(ZENT_ERROR_TERM(itp)) << what;
        char* text = zent_term_repr(itp);
        const std::string shown = text;
        zent_free(text);
        const std::set<std::string> in_a = constants_of(a);
        const std::set<std::string> in_b = constants_of(b);
        for (const std::string& s : constants_of({itp})) {
            EXPECT_TRUE(in_a.count(s) && in_b.count(s))
                << what << ": symbol " << s << " of I = " << shown << " is not shared";
        }
        std::vector<zent_term> a_not_i = a;
        a_not_i.push_back(zent_make_not(env_, itp));
        EXPECT_EQ(solve_fresh(a_not_i), ZENT_UNSAT) << what << ": A does not imply I = " << shown;
        std::vector<zent_term> i_b = b;
        i_b.push_back(itp);
        EXPECT_EQ(solve_fresh(i_b), ZENT_UNSAT)
            << what << ": I = " << shown << " is consistent with B";
    }

    TinyFormat format() const { return f_; }

private:
    zent_env env_;
    TinyFormat f_;
    RoundingModes modes_;
};

// A theory literal and its formula.
struct Literal {
    const zent::Term* atom;
    bool negated;
    zent_term formula;
    zent::TheoryLit lit() const { return zent::TheoryLit(atom, negated); }
};

// The literal of a formula: negations stripped off; false for a constant.
inline bool to_literal(Harness& h, zent_term f, Literal& out) {
    const zent::Term* t = static_cast<const zent::Term*>(f.repr);
    bool negated = false;
    while (t->get_symbol() == h.tm()->get_not_symbol()) {
        t = t->get_child(0);
        negated = !negated;
    }
    if (t == h.tm()->make_true() || t == h.tm()->make_false()) {
        return false;
    }
    out = {t, negated, f};
    return true;
}

inline std::vector<zent_term> formulas(const std::vector<Literal>& lits) {
    std::vector<zent_term> out;
    for (const Literal& l : lits) {
        out.push_back(l.formula);
    }
    return out;
}

// A classifier over the harness's engine that knows the atoms of A and of B
// (an atom of both is shared).
struct Classifier {
    Classifier(Harness& h, const std::vector<Literal>& a, const std::vector<Literal>& b) {
        atoms.set_dpll_solver(h.dpll());
        theory = std::make_unique<zent::itp::TheoryAtomClassifier>(&atoms);
        for (const Literal& l : a) {
            theory->add_A_atom(l.atom);
        }
        for (const Literal& l : b) {
            theory->add_B_atom(l.atom);
        }
    }

    zent::itp::AtomClassifier atoms;
    std::unique_ptr<zent::itp::TheoryAtomClassifier> theory;
};

} // namespace fpitp

#endif
