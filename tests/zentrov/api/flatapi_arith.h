// Random linear-arithmetic problems for the flat-interface tests: atoms
// sum a_i * x_i op k under a Boolean structure, built as solver terms and
// evaluated exactly at rational points.
#ifndef TESTS_ZENTROV_API_FLATAPI_ARITH_H
#define TESTS_ZENTROV_API_FLATAPI_ARITH_H

#include "tests/zentrov/api/flatapi_testing.h"

#include <gmp.h>

#include <random>
#include <string>
#include <vector>

namespace flatapi_testing {

// op: 0 <, 1 <=, 2 =, 3 !=, 4 >=, 5 >.
struct LinAtom {
    std::vector<long> coeffs; // one per variable
    int op;
    long k;
};

// Coefficients in [-cmax, cmax], not all 0.
inline std::vector<long> random_coeffs(std::mt19937& rng, int n, long cmax) {
    std::uniform_int_distribution<long> coeff(-cmax, cmax);
    std::vector<long> out;
    do {
        out.assign(static_cast<std::size_t>(n), 0);
        for (long& c : out) {
            c = coeff(rng);
        }
    } while (out == std::vector<long>(static_cast<std::size_t>(n), 0));
    return out;
}

// A Boolean formula over atoms: leaf (atom index), not, and, or.
struct LinFormula {
    enum Kind { LEAF, NOT, AND, OR };
    struct Node {
        Kind kind;
        int a;
        int b;
    };
    std::vector<Node> nodes;
    int add(Kind k, int a, int b = -1) {
        nodes.push_back({k, a, b});
        return static_cast<int>(nodes.size()) - 1;
    }
};

// Variables x0 ... x(n-1), the atoms over them and the roots of the
// formula asserted.
struct LinInstance {
    int n;
    std::vector<LinAtom> atoms;
    LinFormula f;
    std::vector<int> roots;
};

// An environment with models on.
inline zent_env make_model_env(Options options) {
    options.emplace_back("model_generation", "true");
    return make_env(options);
}

// Options of one run, by name.
struct NamedOptions {
    const char* name;
    Options options;
};

// A rational, exact enough for the small problems here.
struct Rat {
    mpq_t q;
    Rat() { mpq_init(q); }
    Rat(const Rat& o) {
        mpq_init(q);
        mpq_set(q, o.q);
    }
    Rat& operator=(const Rat& o) {
        mpq_set(q, o.q);
        return *this;
    }
    ~Rat() { mpq_clear(q); }
};

inline bool atom_holds(const LinAtom& a, const std::vector<Rat>& x) {
    Rat sum, term;
    for (std::size_t i = 0; i < a.coeffs.size(); ++i) {
        mpq_set_si(term.q, a.coeffs[i], 1);
        mpq_mul(term.q, term.q, x[i].q);
        mpq_add(sum.q, sum.q, term.q);
    }
    Rat k;
    mpq_set_si(k.q, a.k, 1);
    const int c = mpq_cmp(sum.q, k.q);
    switch (a.op) {
    case 0:
        return c < 0;
    case 1:
        return c <= 0;
    case 2:
        return c == 0;
    case 3:
        return c != 0;
    case 4:
        return c >= 0;
    default:
        return c > 0;
    }
}

inline bool formula_holds(const LinFormula& f, int n, const std::vector<bool>& atoms) {
    const LinFormula::Node& node = f.nodes[static_cast<std::size_t>(n)];
    switch (node.kind) {
    case LinFormula::LEAF:
        return atoms[static_cast<std::size_t>(node.a)];
    case LinFormula::NOT:
        return !formula_holds(f, node.a, atoms);
    case LinFormula::AND:
        return formula_holds(f, node.a, atoms) && formula_holds(f, node.b, atoms);
    default:
        return formula_holds(f, node.a, atoms) || formula_holds(f, node.b, atoms);
    }
}

// Solver terms of the variables (of one type), atoms and formulas.
class LinBuilder {
public:
    LinBuilder(zent_env env, int nvars, bool integer) : env_(env) {
        const zent_type t = integer ? zent_get_integer_type(env) : zent_get_rational_type(env);
        for (int i = 0; i < nvars; ++i) {
            const std::string name = "x" + std::to_string(i);
            vars.push_back(zent_make_constant(env, zent_declare_function(env, name.c_str(), t)));
        }
    }

    zent_term num(long k) const { return zent_make_number(env_, std::to_string(k).c_str()); }

    zent_term atom(const LinAtom& a) const {
        zent_term sum = num(0);
        for (std::size_t i = 0; i < a.coeffs.size(); ++i) {
            if (a.coeffs[i] != 0) {
                sum = zent_make_plus(env_, sum, zent_make_times(env_, num(a.coeffs[i]), vars[i]));
            }
        }
        const zent_term k = num(a.k);
        switch (a.op) {
        case 0:
            return zent_make_not(env_, zent_make_leq(env_, k, sum));
        case 1:
            return zent_make_leq(env_, sum, k);
        case 2:
            return zent_make_equal(env_, sum, k);
        case 3:
            return zent_make_not(env_, zent_make_equal(env_, sum, k));
        case 4:
            return zent_make_leq(env_, k, sum);
        default:
            return zent_make_not(env_, zent_make_leq(env_, sum, k));
        }
    }

    std::vector<zent_term> atoms(const std::vector<LinAtom>& as) const {
        std::vector<zent_term> out;
        for (const LinAtom& a : as) {
            out.push_back(atom(a));
        }
        return out;
    }

    zent_term formula(const LinFormula& f, int n, const std::vector<zent_term>& atoms) const {
        const LinFormula::Node& node = f.nodes[static_cast<std::size_t>(n)];
        switch (node.kind) {
        case LinFormula::LEAF:
            return atoms[static_cast<std::size_t>(node.a)];
        case LinFormula::NOT:
            return zent_make_not(env_, formula(f, node.a, atoms));
        case LinFormula::AND:
            return zent_make_and(env_, formula(f, node.a, atoms), formula(f, node.b, atoms));
        default:
            return zent_make_or(env_, formula(f, node.a, atoms), formula(f, node.b, atoms));
        }
    }

    // The model value of each variable; the solver's message when one is
    // missing.
    std::string model(std::vector<Rat>& out) const {
        out.assign(vars.size(), Rat());
        for (std::size_t i = 0; i < vars.size(); ++i) {
            const zent_term v = zent_get_model_value(env_, vars[i]);
            if (ZENT_ERROR_TERM(v) || zent_term_to_number(env_, v, out[i].q) != 0) {
                const char* msg = zent_last_error_message(env_);
                return "no value for x" + std::to_string(i) + ": " + (msg ? msg : "");
            }
        }
        return "";
    }

    std::vector<zent_term> vars;

private:
    zent_env env_;
};

// A random formula over atoms [first, first + count): a chain of and/or
// with negations.
inline int random_formula(LinFormula& f, std::mt19937& rng, int first, int count) {
    std::uniform_int_distribution<int> coin(0, 3);
    int root = -1;
    for (int i = first; i < first + count; ++i) {
        int leaf = f.add(LinFormula::LEAF, i);
        if (coin(rng) == 0) {
            leaf = f.add(LinFormula::NOT, leaf);
        }
        if (root < 0) {
            root = leaf;
        } else {
            root = f.add(coin(rng) < 2 ? LinFormula::AND : LinFormula::OR, root, leaf);
        }
    }
    return root;
}

} // namespace flatapi_testing

#endif
