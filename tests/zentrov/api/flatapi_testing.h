// Helpers of the flat-interface tests: environments from option lists, and
// random problems kept in a small expression language of the tests' own,
// with an evaluator that serves as the oracle.
#ifndef TESTS_ZENTROV_API_FLATAPI_TESTING_H
#define TESTS_ZENTROV_API_FLATAPI_TESTING_H

#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace flatapi_testing {

using Options = std::vector<std::pair<std::string, std::string>>;

// Sets the options in list order, then frees the configuration once the environment exists. A
// rejected option or a failed creation is reported but does not stop the caller, who also owns the
// result.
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

// An expression node: Boolean connectives over Boolean constants and
// equalities, and terms over constants, numerals, a unary f, a binary g and
// if-then-else.
struct Node {
    // The kind decides how a, b and c are read: BVAR, CONST and NUM hold a number in a, the others
    // hold child nodes. For ITE, a is the condition.
    enum Kind { BVAR, NOT, AND, OR, IFF, EQ, CONST, NUM, F, G, ITE };
    Kind kind;
    int a = -1; // child indices, or the constant / numeral index
    int b = -1;
    int c = -1;
};

// Values: Booleans 0/1; terms an integer (numeral k is worth k; other terms
// whatever the interpretation gives).
struct Interpretation {
    std::vector<int> bools;
    std::vector<long> consts;
    // Must return the same value for the same arguments throughout an evaluation, as the functions
    // of a model do.
    std::function<long(long)> f;
    std::function<long(long, long)> g;
};

// Nodes refer to each other by index, so a formula is named by the index of its root and may share
// subterms with others.
class Problem {
public:
    std::vector<Node> nodes;

    // The children's indices must come from earlier calls; building bottom up this way keeps the
    // graph free of cycles, which eval and build rely on to end.
    int add(Node n) {
        nodes.push_back(n);
        return static_cast<int>(nodes.size()) - 1;
    }

    // Follows the indices recursively. AND, OR and ITE evaluate no more than they need: ITE looks
    // at the chosen branch alone.
    long eval(int i, const Interpretation& m) const {
        const Node& n = nodes[i];
        switch (n.kind) {
        case Node::BVAR:
            return m.bools[n.a];
        case Node::NOT:
            return !eval(n.a, m);
        case Node::AND:
            return eval(n.a, m) && eval(n.b, m);
        case Node::OR:
            return eval(n.a, m) || eval(n.b, m);
        case Node::IFF:
            return eval(n.a, m) == eval(n.b, m);
        case Node::EQ:
            return eval(n.a, m) == eval(n.b, m);
        case Node::CONST:
            return m.consts[n.a];
        case Node::NUM:
            return n.a;
        case Node::F:
            return m.f(eval(n.a, m));
        case Node::G:
            return m.g(eval(n.a, m), eval(n.b, m));
        case Node::ITE:
            return eval(n.a, m) ? eval(n.b, m) : eval(n.c, m);
        }
        return 0;
    }
};

// Builds the nodes of a problem as terms of one environment.
class TermBuilder {
public:
    // An error type as sort means a problem without terms: consts stays empty and f_ and g_ stay
    // error declarations, so no CONST, F or G node may be built.
    TermBuilder(zent_env env, const Problem& p, zent_type sort, int num_bools, int num_consts)
        : env_(env), p_(p) {
        zent_type b = zent_get_bool_type(env);
        for (int i = 0; i < num_bools; ++i) {
            bools.push_back(zent_make_constant(
                env, zent_declare_function(env, ("b" + std::to_string(i)).c_str(), b)));
        }
        if (!ZENT_ERROR_TYPE(sort)) {
            for (int i = 0; i < num_consts; ++i) {
                consts.push_back(zent_make_constant(
                    env, zent_declare_function(env, ("c" + std::to_string(i)).c_str(), sort)));
            }
            zent_type args[2] = {sort, sort};
            f_ = zent_declare_function(env, "f", zent_get_function_type(env, args, 1, sort));
            g_ = zent_declare_function(env, "g", zent_get_function_type(env, args, 2, sort));
        }
    }

    // Each node is turned into a term once and then taken from built_, which holds as long as
    // existing nodes of the problem are left unchanged.
    zent_term build(int i) {
        auto found = built_.find(i);
        if (found != built_.end()) {
            return found->second;
        }
        const Node& n = p_.nodes[i];
        zent_term t = zent_error_term;
        zent_term x[3];
        // Leaves must count as 0 operands: their a is an index into bools or consts, or a
        // numeral's value, and following it as a child would build an unrelated node.
        const int count = n.kind == Node::ITE                        ? 3
                          : n.kind == Node::NOT || n.kind == Node::F ? 1
                          : n.kind == Node::BVAR || n.kind == Node::CONST || n.kind == Node::NUM
                              ? 0
                              : 2;
        const int operand[3] = {n.a, n.b, n.c};
        // The operands first to last: the order in which terms are made
        // changes the solver's numbering.
        for (int k = 0; k < count; ++k) {
            x[k] = build(operand[k]);
        }
        switch (n.kind) {
        case Node::BVAR:
            t = bools[n.a];
            break;
        case Node::NOT:
            t = zent_make_not(env_, x[0]);
            break;
        case Node::AND:
            t = zent_make_and(env_, x[0], x[1]);
            break;
        case Node::OR:
            t = zent_make_or(env_, x[0], x[1]);
            break;
        case Node::IFF:
            t = zent_make_iff(env_, x[0], x[1]);
            break;
        case Node::EQ:
            t = zent_make_equal(env_, x[0], x[1]);
            break;
        case Node::CONST:
            t = consts[n.a];
            break;
        case Node::NUM:
            t = zent_make_number(env_, std::to_string(n.a).c_str());
            break;
        case Node::F:
            t = zent_make_uf(env_, f_, x);
            break;
        case Node::G:
            t = zent_make_uf(env_, g_, x);
            break;
        case Node::ITE:
            t = zent_make_term_ite(env_, x[0], x[1], x[2]);
            break;
        }
        EXPECT_FALSE(ZENT_ERROR_TERM(t)) << zent_last_error_message(env_);
        built_[i] = t;
        return t;
    }

    std::vector<zent_term> bools;
    std::vector<zent_term> consts;

private:
    zent_env env_;
    // Held by reference, so nodes added after construction can be built too; the problem must
    // outlive the builder.
    const Problem& p_;
    zent_decl f_ = zent_error_decl;
    zent_decl g_ = zent_error_decl;
    std::map<int, zent_term> built_;
};

// Random Boolean formulas over num_bools constants and, when num_consts is
// not 0, equalities between terms of depth at most 3.
class Generator {
public:
    Generator(Problem& p, std::mt19937& rng, int num_bools, int num_consts, bool numerals)
        : p_(p), rng_(rng), num_bools_(num_bools), num_consts_(num_consts), numerals_(numerals) {}

    // Equalities compare terms of depth at most term_depth.
    int formula(int depth, int term_depth = 3) {
        // At depth 0 the pick is a Boolean constant or an equality. Above that, 2 to 5 stand for
        // NOT, AND, OR and IFF.
        const int pick = below(depth <= 0 ? 2 : 6);
        if (pick == 0 || (pick == 1 && num_consts_ == 0)) {
            return p_.add({Node::BVAR, below(num_bools_)});
        }
        if (pick == 1) {
            return p_.add({Node::EQ, term(term_depth), term(term_depth)});
        }
        if (pick == 2) {
            return p_.add({Node::NOT, formula(depth - 1, term_depth)});
        }
        const Node::Kind k = pick == 3 ? Node::AND : pick == 4 ? Node::OR : Node::IFF;
        // The braces fix the order of evaluation left to right, so the left operand draws its
        // random numbers first and a seed gives the same formula with any compiler.
        return p_.add({k, formula(depth - 1, term_depth), formula(depth - 1, term_depth)});
    }

    // Needs num_consts_ above 0. At depth 1 or less it gives a constant or numeral; term(2) can
    // give f(c0) or g(c1, 2).
    int term(int depth) {
        const int pick = below(depth <= 1 ? 2 : 5);
        if (pick == 0 || (pick == 1 && !numerals_)) {
            return p_.add({Node::CONST, below(num_consts_)});
        }
        if (pick == 1) {
            return p_.add({Node::NUM, below(3)});
        }
        if (pick == 2) {
            return p_.add({Node::F, term(depth - 1)});
        }
        if (pick == 3) {
            return p_.add({Node::G, term(depth - 1), term(depth - 1)});
        }
        // The condition is a Boolean constant or an equality of terms one level shallower, so the
        // recursion through formula ends too.
        return p_.add({Node::ITE, formula(0, depth - 1), term(depth - 1), term(depth - 1)});
    }

    // n must be positive, as 0 would divide by zero.
    int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

private:
    Problem& p_;
    std::mt19937& rng_;
    int num_bools_;
    int num_consts_;
    bool numerals_;
};

} // namespace flatapi_testing

#endif
