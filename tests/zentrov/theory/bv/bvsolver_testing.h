// Helpers of the bit-vector solver tests: random problems in a small
// bit-vector language of the tests' own, its evaluator on host integers,
// the problem built as terms of a flat-interface environment, and the
// oracle that decides a problem by enumerating every assignment of its
// variables (and, with uninterpreted functions, of the values of their
// applications, by Ackermann's reduction).
#ifndef TESTS_ZENTROV_THEORY_BV_BVSOLVER_TESTING_H
#define TESTS_ZENTROV_THEORY_BV_BVSOLVER_TESTING_H

#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/api/zentrov.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bvsolvertesting {

using bvtesting::mask;

// The order of the enumerators carries meaning: is_word and is_atom compare positions. A new word
// operator belongs before BNOT, a connective between BNOT and BIFF, and a predicate from EQ on. A
// new enumerator also needs a case in both Problem::eval and Builder::build.
enum class Kind {
    // Words.
    VAR,
    NUM,
    NOT,
    NEG,
    AND,
    OR,
    XOR,
    ADD,
    SUB,
    MUL,
    UDIV,
    UREM,
    SDIV,
    SREM,
    SHL,
    LSHR,
    ASHR,
    ROL,
    ROR,
    CONCAT,
    EXTRACT,
    ZEXT,
    SEXT,
    COMP,
    ITE,
    F, // unary uninterpreted function
    G, // binary uninterpreted function
    // Formulas.
    BNOT,
    BAND,
    BOR,
    BIFF,
    EQ,
    ULT,
    ULE,
    SLT,
    SLE,
};

inline bool is_word(Kind kind) {
    return kind < Kind::BNOT;
}

// False for words and for the connectives BNOT to BIFF, which all stand before EQ.
inline bool is_atom(Kind kind) {
    return kind >= Kind::EQ;
}

// A node: its operator, the width of a word (1 for a formula), up to three
// children, and the operator's constants (a variable's or numeral's value,
// the high and low bit of an extraction, the amount of an extension or
// rotation).
struct Expr {
    Kind kind;
    unsigned width;
    // Children are indices into Problem::nodes, and -1 marks one that is absent; eval and build
    // don't test for it, so the kind alone decides which children are read.
    int a = -1;
    int b = -1;
    int c = -1;
    // For VAR this is the index into Assignment::vars, for EXTRACT the high bit (k2 is the low
    // one), and for ZEXT and SEXT the number of bits added, not the resulting width.
    std::uint64_t k = 0;
    std::uint64_t k2 = 0;
};

// The values eval reads for the leaves of a problem: satisfiable fills one by counting, read_model
// from the solver.
struct Assignment {
    std::vector<std::uint64_t> vars;
    // By node index of the application.
    std::map<int, std::uint64_t> apps;
};

class Problem {
public:
    explicit Problem(unsigned var_width) : var_width(var_width) {}

    // Returns the index by which parents refer to the node. Indices stay valid while the vector
    // grows, but references into nodes do not, so a child is added first and its index kept.
    int add(Expr n) {
        nodes.push_back(n);
        return static_cast<int>(nodes.size()) - 1;
    }

    // Evaluates recursively without a cache. Each word result must fit in its width, as
    // comparisons, divisions and shifts take operands as they come: cases that can overflow mask
    // their result, while AND, OR and XOR of operands in range stay in range. Formulas yield 0 or
    // 1.
    std::uint64_t eval(int i, const Assignment& m) const {
        const Expr& n = nodes[i];
        const unsigned w = n.width;
        auto x = [&]() { return eval(n.a, m); };
        auto y = [&]() { return eval(n.b, m); };
        // The operand's width, needed wherever a sign bit is located: a comparison node has width
        // 1 and an extension node is wider than its operand, so w would point at the wrong bit.
        auto wa = [&]() { return nodes[n.a].width; };
        using namespace bvtesting;
        switch (n.kind) {
        case Kind::VAR:
            return m.vars[n.k];
        case Kind::NUM:
            return n.k;
        case Kind::NOT:
            return ~x() & mask(w);
        case Kind::NEG:
            // Unsigned subtraction wraps modulo 2^64, and the mask reduces that to the width: for
            // width 4 and x = 3 the result is 13.
            return (0 - x()) & mask(w);
        case Kind::AND:
            return x() & y();
        case Kind::OR:
            return x() | y();
        case Kind::XOR:
            return x() ^ y();
        case Kind::ADD:
            return (x() + y()) & mask(w);
        case Kind::SUB:
            return (x() - y()) & mask(w);
        case Kind::MUL:
            return (x() * y()) & mask(w);
        case Kind::UDIV:
            return host_udiv(w, x(), y());
        case Kind::UREM:
            return host_urem(w, x(), y());
        case Kind::SDIV:
            return host_sdiv(w, x(), y());
        case Kind::SREM:
            return host_srem(w, x(), y());
        case Kind::SHL:
            return host_shl(w, x(), y());
        case Kind::LSHR:
            return host_lshr(w, x(), y());
        case Kind::ASHR:
            return host_ashr(w, x(), y());
        case Kind::ROL:
            return host_rol(w, x(), n.k);
        case Kind::ROR:
            return host_ror(w, x(), n.k);
        case Kind::CONCAT:
            // The first child supplies the high bits: 2 joined with a 3-bit 5 gives (2 << 3) | 5 =
            // 21.
            return (x() << nodes[n.b].width) | y();
        case Kind::EXTRACT:
            // The node's width equals high - low + 1, so the high bit k is not needed here: bits 4
            // to 2 of 44 are (44 >> 2) & 7 = 3.
            return (x() >> n.k2) & mask(w);
        case Kind::ZEXT:
            return x();
        case Kind::SEXT:
            return from_signed(w, to_signed(wa(), x()));
        case Kind::COMP:
            return x() == y() ? 1 : 0;
        case Kind::ITE:
            // Only the chosen branch is evaluated.
            return eval(n.a, m) ? y() : eval(n.c, m);
        case Kind::F:
        case Kind::G:
            // An application's value is looked up, not computed from its arguments, so any value
            // can be tried here; functional then checks that the choices fit together. A missing
            // entry makes at() throw.
            return m.apps.at(i);
        case Kind::BNOT:
            return !x();
        case Kind::BAND:
            return x() && y();
        case Kind::BOR:
            return x() || y();
        case Kind::BIFF:
            // Comparing with == is enough for equivalence, since both sides are 0 or 1.
            return x() == y();
        case Kind::EQ:
            return x() == y();
        case Kind::ULT:
            return x() < y();
        case Kind::ULE:
            return x() <= y();
        case Kind::SLT:
            return to_signed(wa(), x()) < to_signed(wa(), y());
        case Kind::SLE:
            return to_signed(wa(), x()) <= to_signed(wa(), y());
        }
        return 0;
    }

    // The applications whose arguments are equal have equal values.
    bool functional(const Assignment& m) const {
        std::map<std::pair<Kind, std::pair<std::uint64_t, std::uint64_t>>, std::uint64_t> seen;
        for (const auto& app : m.apps) {
            const Expr& n = nodes[app.first];
            const std::uint64_t x = eval(n.a, m);
            // The 0 fills the unused second place of a unary application; the kind in the key
            // keeps f(x) apart from g(x, 0).
            const std::uint64_t y = n.kind == Kind::G ? eval(n.b, m) : 0;
            auto found = seen.insert({{n.kind, {x, y}}, app.second});
            if (!found.second && found.first->second != app.second) {
                return false;
            }
        }
        return true;
    }

    // Indices come in ascending order, over every node of the problem, including applications that
    // no root reaches.
    std::vector<int> applications() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].kind == Kind::F || nodes[i].kind == Kind::G) {
                out.push_back(static_cast<int>(i));
            }
        }
        return out;
    }

    // Whether some assignment makes every root true.
    bool satisfiable(const std::vector<int>& roots, int num_vars) const {
        const std::vector<int> apps = applications();
        const std::size_t slots = static_cast<std::size_t>(num_vars) + apps.size();
        // The shift needs var_width below 64. Applications share this range, as Generator makes
        // them only at the variables' width.
        const std::uint64_t values = std::uint64_t(1) << var_width;
        std::vector<std::uint64_t> digits(slots, 0);
        Assignment m;
        m.vars.assign(static_cast<std::size_t>(num_vars), 0);
        for (;;) {
            for (int v = 0; v < num_vars; ++v) {
                m.vars[v] = digits[v];
            }
            for (std::size_t k = 0; k < apps.size(); ++k) {
                m.apps[apps[k]] = digits[num_vars + k];
            }
            // Checked before the roots, because an assignment that gives f two values for one
            // argument is no model even if the roots hold.
            bool all = functional(m);
            for (int r : roots) {
                all = all && eval(r, m) != 0;
            }
            if (all) {
                return true;
            }
            // Adds one with carry: a digit that reaches the limit returns to 0 and the next one is
            // raised. With a limit of 4, the digits 3, 3, 0 become 0, 0, 1. When the carry leaves
            // the last digit, all combinations have been tried; with no slots that happens right
            // after the single empty assignment.
            std::size_t d = 0;
            while (d < slots && ++digits[d] == values) {
                digits[d++] = 0;
            }
            if (d == slots) {
                return false;
            }
        }
    }

    unsigned var_width;
    std::vector<Expr> nodes;
};

// Random words and formulas over the variables of one width; words of
// widths up to max_width appear inside.
class Generator {
public:
    // The problem is held by reference and must outlive the generator. There must be at least one
    // variable, since leaves pick an index below num_vars. Without functions, no F or G node is
    // made.
    Generator(Problem& p, int num_vars, bool functions, unsigned seed)
        : p_(p), num_vars_(num_vars), functions_(functions), rng_(seed) {}

    // A number from 0 to n - 1. n must be at least 1: for 0 the bound wraps to the largest
    // unsigned value.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

    int number(unsigned w) { return p_.add(Expr{Kind::NUM, w, -1, -1, -1, pick_value(w)}); }

    // Returns the index of a new random word of width w. Recursive calls lower the depth, except
    // the leaf call for an extraction, so generation ends. Child calls stand in braced
    // initializers, which are evaluated left to right, so the order of random draws is fixed.
    int word(unsigned w, int depth) {
        const unsigned vw = p_.var_width;
        if (depth <= 0 || pick(6) == 0) {
            if (w == vw && pick(4) != 0) {
                return p_.add(Expr{Kind::VAR, w, -1, -1, -1, pick(unsigned(num_vars_))});
            }
            // A leaf narrower than the variables is mostly cut out of a leaf of full width, which
            // ties it to the variables. For width 2 out of 4, lo is 0 to 2 and the high bit at
            // most 3. That inner call has w equal to vw and so cannot come back here.
            if (w < vw && pick(3) != 0) {
                const unsigned lo = pick(vw - w + 1);
                return p_.add(Expr{Kind::EXTRACT, w, word(vw, 0), -1, -1, lo + w - 1, lo});
            }
            return number(w);
        }
        // Choices 24 and 25 are the function applications, so they can be drawn only when
        // functions are enabled.
        const unsigned choice = pick(functions_ ? 26 : 24);
        switch (choice) {
        case 0:
            return unary(Kind::NOT, w, depth);
        case 1:
            return unary(Kind::NEG, w, depth);
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14: {
            static const Kind binary[] = {Kind::AND, Kind::OR,   Kind::XOR,  Kind::ADD,  Kind::SUB,
                                          Kind::MUL, Kind::UDIV, Kind::UREM, Kind::SDIV, Kind::SREM,
                                          Kind::SHL, Kind::LSHR, Kind::ASHR};
            // Choices 2 to 14 map to the 13 entries of the table; adding an operator means adding
            // a case label and shifting the later choices too.
            const Kind kind = binary[choice - 2];
            // Constant second operands exercise the constant circuits.
            const int b = pick(3) == 0 ? number(w) : word(w, depth - 1);
            return p_.add(Expr{kind, w, word(w, depth - 1), b});
        }
        case 15:
        case 16: {
            Expr n{choice == 15 ? Kind::ROL : Kind::ROR, w, word(w, depth - 1)};
            // Amounts run from 0 to 2 * w, so they include no rotation, exactly one full turn and
            // amounts beyond the width.
            n.k = pick(2 * w + 1);
            return p_.add(n);
        }
        case 17:
            if (w >= 2) {
                // Both parts get at least one bit: for w = 5, left is 1 to 4 and the rest takes 4
                // to 1.
                const unsigned left = 1 + pick(w - 1);
                return p_.add(
                    Expr{Kind::CONCAT, w, word(left, depth - 1), word(w - left, depth - 1)});
            }
            return unary(Kind::NOT, w, depth);
        case 18: {
            // Needs w <= max_width, or the unsigned difference wraps.
            const unsigned wide = w + pick(max_width - w + 1);
            const unsigned lo = pick(wide - w + 1);
            return p_.add(Expr{Kind::EXTRACT, w, word(wide, depth - 1), -1, -1, lo + w - 1, lo});
        }
        case 19:
        case 20:
            if (w >= 2) {
                const unsigned narrow = 1 + pick(w - 1);
                Expr n{choice == 19 ? Kind::ZEXT : Kind::SEXT, w, word(narrow, depth - 1)};
                // The number of added bits: from 2 bits to 5 it is 3.
                n.k = w - narrow;
                return p_.add(n);
            }
            return unary(Kind::NEG, w, depth);
        case 21:
            if (w == 1) {
                const unsigned v = 1 + pick(max_width);
                return p_.add(Expr{Kind::COMP, 1, word(v, depth - 1), word(v, depth - 1)});
            }
            return unary(Kind::NOT, w, depth);
        case 22:
        case 23:
            // This is the only way from a word back to a formula, so switching it off keeps words
            // free of nested formulas.
            if (!term_ites) {
                return unary(Kind::NOT, w, depth);
            }
            return p_.add(
                Expr{Kind::ITE, w, formula(depth - 1), word(w, depth - 1), word(w, depth - 1)});
        default:
            // Functions take and return words of the variables' width, matching the signatures
            // Builder declares and the value range satisfiable enumerates.
            if (w != vw) {
                return unary(Kind::NEG, w, depth);
            }
            if (choice == 24) {
                return p_.add(Expr{Kind::F, w, word(w, depth - 1)});
            }
            return p_.add(Expr{Kind::G, w, word(w, depth - 1), word(w, depth - 1)});
        }
    }

    // The node has width 1 while its operands share a width of their own: the variables' width in
    // about two cases of three, otherwise a random one up to max_width.
    int atom(int depth) {
        static const Kind predicates[] = {Kind::EQ, Kind::ULT, Kind::ULE, Kind::SLT, Kind::SLE};
        const Kind kind = predicates[pick(5)];
        const unsigned w = pick(3) == 0 ? 1 + pick(max_width) : p_.var_width;
        return p_.add(Expr{kind, 1, word(w, depth), word(w, depth)});
    }

    // Ends in an atom when the depth is used up, and one time in three before that.
    int formula(int depth) {
        if (depth <= 0 || pick(3) == 0) {
            return atom(depth);
        }
        switch (pick(4)) {
        case 0:
            return p_.add(Expr{Kind::BNOT, 1, formula(depth - 1)});
        case 1:
            return p_.add(Expr{Kind::BAND, 1, formula(depth - 1), formula(depth - 1)});
        case 2:
            return p_.add(Expr{Kind::BOR, 1, formula(depth - 1), formula(depth - 1)});
        default:
            return p_.add(Expr{Kind::BIFF, 1, formula(depth - 1), formula(depth - 1)});
        }
    }

    // Must be at least the problem's var_width, since words of that width are generated as well.
    unsigned max_width = 6;
    // Assumed atoms go to the search without the encoding of their
    // if-then-else terms: they are made without.
    bool term_ites = true;

private:
    int unary(Kind kind, unsigned w, int depth) {
        return p_.add(Expr{kind, w, word(w, depth - 1)});
    }
    std::uint64_t pick_value(unsigned w) {
        return std::uniform_int_distribution<std::uint64_t>(0, mask(w))(rng_);
    }

    Problem& p_;
    int num_vars_;
    bool functions_;
    std::mt19937 rng_;
};

// The nodes of a problem as terms of one environment.
class Builder {
public:
    // Declares x0, x1 and so on, in the order that a VAR node's index refers to, so num_vars must
    // cover every index the problem uses. The problem is kept by reference and must outlive the
    // builder.
    Builder(zent_env env, const Problem& p, int num_vars) : env_(env), p_(p) {
        const zent_type sort = zent_get_bv_type(env, p.var_width);
        for (int i = 0; i < num_vars; ++i) {
            vars.push_back(zent_make_constant(
                env, zent_declare_function(env, ("x" + std::to_string(i)).c_str(), sort)));
        }
        zent_type args[2] = {sort, sort};
        // The count of 1 makes f unary, using only the first of the two argument types.
        f_ = zent_declare_function(env, "f", zent_get_function_type(env, args, 1, sort));
        g_ = zent_declare_function(env, "g", zent_get_function_type(env, args, 2, sort));
    }

    // Builds each node once and keeps its term by index, so later calls, such as those from
    // read_model, get the same term again. Operands passed directly as call arguments may be built
    // in either order.
    zent_term build(int i) {
        auto found = built_.find(i);
        if (found != built_.end()) {
            return found->second;
        }
        const Expr& n = p_.nodes[i];
        auto x = [&]() { return build(n.a); };
        auto y = [&]() { return build(n.b); };
        // Starts as the error term, so a kind without a case is reported by the check after the
        // switch.
        zent_term t = zent_error_term;
        switch (n.kind) {
        case Kind::VAR:
            t = vars[n.k];
            break;
        case Kind::NUM:
            // Passed as decimal text, with the width given separately.
            t = zent_make_bv_number(env_, std::to_string(n.k).c_str(), n.width, 10);
            break;
        case Kind::NOT:
            t = zent_make_bv_not(env_, x());
            break;
        case Kind::NEG:
            t = zent_make_bv_neg(env_, x());
            break;
        case Kind::AND:
            t = zent_make_bv_and(env_, x(), y());
            break;
        case Kind::OR:
            t = zent_make_bv_or(env_, x(), y());
            break;
        case Kind::XOR:
            t = zent_make_bv_xor(env_, x(), y());
            break;
        case Kind::ADD:
            t = zent_make_bv_plus(env_, x(), y());
            break;
        case Kind::SUB:
            t = zent_make_bv_minus(env_, x(), y());
            break;
        case Kind::MUL:
            t = zent_make_bv_times(env_, x(), y());
            break;
        case Kind::UDIV:
            t = zent_make_bv_udiv(env_, x(), y());
            break;
        case Kind::UREM:
            t = zent_make_bv_urem(env_, x(), y());
            break;
        case Kind::SDIV:
            t = zent_make_bv_sdiv(env_, x(), y());
            break;
        case Kind::SREM:
            t = zent_make_bv_srem(env_, x(), y());
            break;
        case Kind::SHL:
            t = zent_make_bv_lshl(env_, x(), y());
            break;
        case Kind::LSHR:
            t = zent_make_bv_lshr(env_, x(), y());
            break;
        case Kind::ASHR:
            t = zent_make_bv_ashr(env_, x(), y());
            break;
        case Kind::ROL:
            t = zent_make_bv_rol(env_, n.k, x());
            break;
        case Kind::ROR:
            t = zent_make_bv_ror(env_, n.k, x());
            break;
        case Kind::CONCAT:
            t = zent_make_bv_concat(env_, x(), y());
            break;
        case Kind::EXTRACT:
            t = zent_make_bv_extract(env_, n.k, n.k2, x());
            break;
        case Kind::ZEXT:
            t = zent_make_bv_zext(env_, n.k, x());
            break;
        case Kind::SEXT:
            t = zent_make_bv_sext(env_, n.k, x());
            break;
        case Kind::COMP:
            t = zent_make_bv_comp(env_, x(), y());
            break;
        case Kind::ITE:
            t = zent_make_term_ite(env_, x(), y(), build(n.c));
            break;
        case Kind::F: {
            zent_term args[1] = {x()};
            t = zent_make_uf(env_, f_, args);
            break;
        }
        case Kind::G: {
            zent_term args[2] = {x(), y()};
            t = zent_make_uf(env_, g_, args);
            break;
        }
        case Kind::BNOT:
            t = zent_make_not(env_, x());
            break;
        case Kind::BAND:
            t = zent_make_and(env_, x(), y());
            break;
        case Kind::BOR:
            t = zent_make_or(env_, x(), y());
            break;
        case Kind::BIFF:
            t = zent_make_iff(env_, x(), y());
            break;
        case Kind::EQ:
            t = zent_make_equal(env_, x(), y());
            break;
        case Kind::ULT:
            t = zent_make_bv_ult(env_, x(), y());
            break;
        case Kind::ULE:
            t = zent_make_bv_uleq(env_, x(), y());
            break;
        case Kind::SLT:
            t = zent_make_bv_slt(env_, x(), y());
            break;
        case Kind::SLE:
            t = zent_make_bv_sleq(env_, x(), y());
            break;
        }
        // This expectation doesn't stop the test: a failed term is still stored and returned, and
        // parents are then built from it.
        EXPECT_FALSE(ZENT_ERROR_TERM(t)) << zent_last_error_message(env_);
        built_[i] = t;
        return t;
    }

    std::vector<zent_term> vars;

private:
    zent_env env_;
    const Problem& p_;
    zent_decl f_;
    zent_decl g_;
    std::map<int, zent_term> built_;
};

// The unsigned value of a bit-vector numeral; false for any other term.
inline bool numeral_value(zent_env env, zent_term t, std::uint64_t& out) {
    if (ZENT_ERROR_TERM(t) || zent_term_is_number(env, t) != 1) {
        return false;
    }
    mpq_t q;
    mpq_init(q);
    const bool ok = zent_term_to_number(env, t, q) == 0;
    // A bit-vector numeral is an integer, so the numerator holds the whole value. The result is
    // stored rather than returned at once so that q is cleared on failure too.
    out = ok ? mpz_get_ui(mpq_numref(q)) : 0;
    mpq_clear(q);
    return ok;
}

// The solver's model read back: the values of the variables and
// applications. False when one has no numeral value.
inline bool read_model(zent_env env, Builder& b, const Problem& p, Assignment& m) {
    m.vars.clear();
    for (zent_term v : b.vars) {
        std::uint64_t value = 0;
        if (!numeral_value(env, zent_get_model_value(env, v), value)) {
            return false;
        }
        m.vars.push_back(value);
    }
    // Covers every application in the problem; one that has not been built yet is built at this
    // point.
    for (int app : p.applications()) {
        std::uint64_t value = 0;
        if (!numeral_value(env, zent_get_model_value(env, b.build(app)), value)) {
            return false;
        }
        m.apps[app] = value;
    }
    return true;
}

using Options = std::vector<std::pair<std::string, std::string>>;

// A rejected option is reported by name and the remaining ones are still set. The configuration is
// destroyed here once the environment exists; the environment passes to the caller, who has to
// destroy it.
inline zent_env make_env(const Options& options) {
    zent_config cfg = zent_create_config();
    for (const auto& o : options) {
        EXPECT_EQ(zent_set_option(cfg, o.first.c_str(), o.second.c_str()), 0) << o.first;
    }
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    EXPECT_FALSE(ZENT_ERROR_ENV(env));
    return env;
}

// Every engine setting: eager or lazy, the three bit-blast modes, delayed
// interface equalities on and off.
struct Setting {
    bool eager;
    int mode;
    bool delay;
    // A readable label: Setting{false, 2, true} gives "lazy mode 2 delay".
    std::string name() const {
        return std::string(eager ? "eager" : "lazy") + " mode " + std::to_string(mode) +
               (delay ? " delay" : " no delay");
    }
    // Model generation is on regardless of the fields, as read_model asks the environment for
    // model values.
    Options options() const {
        return {{"theory.bv.eager", eager ? "true" : "false"},
                {"theory.bv.bit_blast_mode", std::to_string(mode)},
                {"theory.bv.delay_propagated_eqs", delay ? "true" : "false"},
                {"model_generation", "true"}};
    }
};

// Yields 2 * 3 * 2 = 12 settings, beginning with eager, mode 0, delay.
inline std::vector<Setting> all_settings() {
    std::vector<Setting> out;
    for (bool eager : {true, false}) {
        for (int mode : {0, 1, 2}) {
            for (bool delay : {true, false}) {
                out.push_back(Setting{eager, mode, delay});
            }
        }
    }
    return out;
}

} // namespace bvsolvertesting

#endif
