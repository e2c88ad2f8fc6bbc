// Helpers of the existential-elimination tests: exact rationals, linear
// constraints with a plain Fourier-Motzkin elimination of the tests' own,
// random formulas over arithmetic atoms, and an evaluator of solver terms.
#ifndef TESTS_ZENTROV_EXISTELIM_EXISTELIM_TESTING_H
#define TESTS_ZENTROV_EXISTELIM_EXISTELIM_TESTING_H

#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <gmp.h>

#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace existelim_testing {

// Exact rational in lowest terms with a positive denominator, so each value has one
// representation. The arithmetic operators build their results through the constructor, which
// restores that form, and the comparisons depend on it.
struct Rat {
    long long num = 0;
    long long den = 1;
    Rat() = default;
    // The sign moves to the numerator before the gcd is divided out: Rat(2, -4) becomes -2/4, then
    // -1/2. Zero ends as 0/1, since gcd(0, 6) is 6.
    Rat(long long n, long long d = 1) : num(n), den(d) {
        if (den < 0) {
            num = -num;
            den = -den;
        }
        const long long g = std::gcd(num < 0 ? -num : num, den);
        if (g > 1) {
            num /= g;
            den /= g;
        }
    }
    friend Rat operator+(Rat a, Rat b) { return Rat(a.num * b.den + b.num * a.den, a.den * b.den); }
    friend Rat operator-(Rat a, Rat b) { return Rat(a.num * b.den - b.num * a.den, a.den * b.den); }
    friend Rat operator*(Rat a, Rat b) { return Rat(a.num * b.num, a.den * b.den); }
    friend Rat operator/(Rat a, Rat b) { return Rat(a.num * b.den, a.den * b.num); }
    // Cross-multiplying keeps the direction of the comparison only because both denominators are
    // positive: -1/2 < 1/3 is tested as -3 < 2.
    friend bool operator<(Rat a, Rat b) { return a.num * b.den < b.num * a.den; }
    friend bool operator<=(Rat a, Rat b) { return a.num * b.den <= b.num * a.den; }
    friend bool operator==(Rat a, Rat b) { return a.num == b.num && a.den == b.den; }
    int sign() const { return num > 0 ? 1 : num < 0 ? -1 : 0; }
};

// sum coeffs[i] * x_i  rel  k.
enum class Rel { LE, LT, EQ, NE };

// coeffs[i] belongs to variable i, with 0 for an absent one. Rows used together need the same
// length, since fm_eliminate combines them position by position.
struct Constraint {
    std::vector<Rat> coeffs;
    Rel rel;
    Rat k;

    bool holds(const std::vector<Rat>& x) const {
        Rat s;
        for (std::size_t i = 0; i < coeffs.size(); ++i) {
            s = s + coeffs[i] * x[i];
        }
        switch (rel) {
        case Rel::LE:
            return s <= k;
        case Rel::LT:
            return s < k;
        case Rel::EQ:
            return s == k;
        case Rel::NE:
            return !(s == k);
        }
        return false;
    }
};

// Fourier-Motzkin over inequalities only (LE and LT): eliminates variable
// v; false when a variable-free constraint fails.
inline bool fm_eliminate(std::vector<Constraint>& cs, std::size_t v) {
    std::vector<Constraint> lower, upper, rest;
    for (const Constraint& c : cs) {
        // A positive coefficient makes the row an upper bound on v and a negative one a lower
        // bound; rows without v pass through unchanged.
        const int s = c.coeffs[v].sign();
        (s > 0 ? upper : s < 0 ? lower : rest).push_back(c);
    }
    // Some value of v fits between the bounds exactly when every pair of an upper and a lower one
    // agrees. If one side is empty, no pair arises and the other bounds vanish, because v can then
    // be taken as small or as large as needed.
    for (const Constraint& u : upper) {
        for (const Constraint& l : lower) {
            // u: a x + ... <= k1 with a > 0; l: -b x + ... <= k2 with b > 0.
            const Rat a = u.coeffs[v];
            // Both multipliers are positive, so scaling keeps the direction of the inequalities
            // while v cancels. With u: 2x + y <= 4 and l: -3x + y < 1, a is 2 and b is 3, which
            // gives 0x + 5y < 14.
            const Rat b = Rat(0) - l.coeffs[v];
            Constraint r;
            r.coeffs.resize(u.coeffs.size());
            for (std::size_t i = 0; i < r.coeffs.size(); ++i) {
                r.coeffs[i] = b * u.coeffs[i] + a * l.coeffs[i];
            }
            r.k = b * u.k + a * l.k;
            // A strict bound on either side makes the combined row strict: x <= 1 with -x < -1
            // must give 0 < 0, which fails, and not 0 <= 0.
            r.rel = u.rel == Rel::LT || l.rel == Rel::LT ? Rel::LT : Rel::LE;
            rest.push_back(r);
        }
    }
    std::vector<Constraint> kept;
    // Rows whose coefficients are all zero are settled here: 0 <= 2 is dropped as true, while 0 <
    // 0 ends the elimination. On that false return cs still holds its old rows, as it is replaced
    // only at the end.
    for (const Constraint& c : rest) {
        bool empty = true;
        for (const Rat& x : c.coeffs) {
            empty = empty && x.sign() == 0;
        }
        if (!empty) {
            kept.push_back(c);
        } else if (!c.holds(std::vector<Rat>(c.coeffs.size()))) {
            return false;
        }
    }
    cs = kept;
    return true;
}

// A cube of the projection: Boolean literals and inequalities over the kept
// variables.
struct Cube {
    std::map<int, bool> bools;
    std::vector<Constraint> constraints;
};

// A random formula: leaves are arithmetic atoms (index into atoms) or
// Boolean variables; inner nodes and, or, not.
struct Formula {
    struct Node {
        enum Kind { ATOM, BOOL, NOT, AND, OR } kind;
        // For ATOM an index into atoms, for BOOL the number of a Boolean variable, otherwise the
        // index of a child node; b is used by AND and OR only.
        int a = -1;
        int b = -1;
    };
    int num_reals = 0; // the kept ones first
    int num_kept_reals = 0;
    int num_bools = 0; // the kept ones first
    int num_kept_bools = 0;
    std::vector<Constraint> atoms;
    std::vector<Node> nodes; // the root last

    // Evaluates the subtree at node i from given truth values of the atoms, without looking at
    // their constraints. project() can therefore try every assignment, including ones that no
    // point satisfies arithmetically.
    bool eval(int i, const std::vector<bool>& atom_values, const std::vector<bool>& bools) const {
        const Node& n = nodes[i];
        switch (n.kind) {
        case Node::ATOM:
            return atom_values[n.a];
        case Node::BOOL:
            return bools[n.a];
        case Node::NOT:
            return !eval(n.a, atom_values, bools);
        case Node::AND:
            return eval(n.a, atom_values, bools) && eval(n.b, atom_values, bools);
        case Node::OR:
            return eval(n.a, atom_values, bools) || eval(n.b, atom_values, bools);
        }
        return false;
    }
    bool eval(const std::vector<bool>& atom_values, const std::vector<bool>& bools) const {
        return eval(static_cast<int>(nodes.size()) - 1, atom_values, bools);
    }

    // The cubes of exists (eliminated variables). formula: each satisfying
    // truth assignment of the atoms and Booleans, disequalities split,
    // eliminated Reals removed by Fourier-Motzkin.
    std::vector<Cube> project() const {
        std::vector<Cube> out;
        const std::size_t na = atoms.size();
        // Bit i of mask is the truth value of atom i, so mask 5 makes atoms 0 and 2 true. The work
        // doubles with each atom and each Boolean, and the shifts need fewer than 32 of either.
        for (unsigned mask = 0; mask < (1u << na); ++mask) {
            std::vector<bool> av(na);
            for (std::size_t i = 0; i < na; ++i) {
                av[i] = (mask >> i) & 1;
            }
            // Eliminated Booleans are enumerated along with the kept ones, and each of their
            // values may yield a cube. The cubes together form the disjunction the quantifier asks
            // for, so repeated cubes do no harm.
            for (unsigned bmask = 0; bmask < (1u << num_bools); ++bmask) {
                std::vector<bool> bv(num_bools);
                for (int i = 0; i < num_bools; ++i) {
                    bv[i] = (bmask >> i) & 1;
                }
                if (!eval(av, bv)) {
                    continue;
                }
                // Each atom's literal as alternatives of inequality sets.
                std::vector<std::vector<Constraint>> branches{{}};
                // From one empty branch, each atom adds its rows. A branch is a conjunction, and
                // the branches together are a disjunction.
                for (std::size_t i = 0; i < na; ++i) {
                    const Constraint& a = atoms[i];
                    Constraint le = a;
                    std::vector<std::vector<Constraint>> alts;
                    // Multiplies a row by -1 and leaves rel as it is, which turns an upper bound
                    // on the sum into a lower one: x < 3 becomes -x < -3, meaning x > 3. LE and LT
                    // are then enough, as fm_eliminate expects.
                    auto neg = [](Constraint c) {
                        for (Rat& x : c.coeffs) {
                            x = Rat(0) - x;
                        }
                        c.k = Rat(0) - c.k;
                        return c;
                    };
                    Constraint lt = a;
                    lt.rel = Rel::LT;
                    le.rel = Rel::LE;
                    Constraint gt = neg(lt); // sum > k
                    Constraint ge = neg(le); // sum >= k
                    const bool v = av[i];
                    // The outer list holds alternatives, the inner lists rows that hold together.
                    // A true equality is one set with both bounds; a false one is two sets, below
                    // or above k, because no single set of inequalities describes a disequality.
                    switch (a.rel) {
                    case Rel::LE:
                        alts = v ? std::vector<std::vector<Constraint>>{{le}}
                                 : std::vector<std::vector<Constraint>>{{gt}};
                        break;
                    case Rel::LT:
                        alts = v ? std::vector<std::vector<Constraint>>{{lt}}
                                 : std::vector<std::vector<Constraint>>{{ge}};
                        break;
                    case Rel::EQ:
                        alts = v ? std::vector<std::vector<Constraint>>{{le, ge}}
                                 : std::vector<std::vector<Constraint>>{{lt}, {gt}};
                        break;
                    case Rel::NE:
                        alts = v ? std::vector<std::vector<Constraint>>{{lt}, {gt}}
                                 : std::vector<std::vector<Constraint>>{{le, ge}};
                        break;
                    }
                    // Crosses the branches so far with the alternatives of this atom, so two atoms
                    // that each split leave four branches.
                    std::vector<std::vector<Constraint>> next;
                    for (const auto& b : branches) {
                        for (const auto& alt : alts) {
                            std::vector<Constraint> c = b;
                            c.insert(c.end(), alt.begin(), alt.end());
                            next.push_back(c);
                        }
                    }
                    branches = next;
                }
                for (std::vector<Constraint>& cs : branches) {
                    bool feasible = true;
                    // The kept Reals have the lower indices, so only the tail is eliminated. Each
                    // call rewrites cs for the next, and the first contradiction drops the branch.
                    // With no Real to eliminate, a contradictory branch stays as a cube that holds
                    // nowhere.
                    for (int v = num_kept_reals; v < num_reals && feasible; ++v) {
                        feasible = fm_eliminate(cs, static_cast<std::size_t>(v));
                    }
                    if (!feasible) {
                        continue;
                    }
                    Cube cube;
                    for (int i = 0; i < num_kept_bools; ++i) {
                        cube.bools[i] = bv[i];
                    }
                    cube.constraints = cs;
                    out.push_back(cube);
                }
            }
        }
        return out;
    }
};

// True when some cube holds at the point, so an empty list gives false. x must also have entries
// for the eliminated Reals, though their coefficients are zero after project() and their values
// have no effect.
inline bool eval_cubes(const std::vector<Cube>& cubes, const std::vector<Rat>& x,
                       const std::vector<bool>& bools) {
    for (const Cube& c : cubes) {
        bool ok = true;
        for (const auto& b : c.bools) {
            ok = ok && bools[b.first] == b.second;
        }
        for (const Constraint& k : c.constraints) {
            ok = ok && k.holds(x);
        }
        if (ok) {
            return true;
        }
    }
    return false;
}

// A solver term compiled once into a list of operations, children first,
// and evaluated under values of its constants: Booleans as 0/1, arithmetic
// terms as rationals. Fails the test on an operator it does not know.
class CompiledTerm {
public:
    // inputs: the constants that may occur, in the order of the values
    // given to eval.
    CompiledTerm(zent_env env, zent_term t, const std::vector<zent_term>& inputs) {
        // Maps a term id to the position of its operation in ops_, so a subterm shared by several
        // parents is compiled and evaluated once.
        std::map<std::size_t, int> index;
        std::vector<std::pair<zent_term, bool>> stack{{t, false}};
        while (!stack.empty()) {
            const auto [u, expanded] = stack.back();
            stack.pop_back();
            if (index.count(zent_term_id(u))) {
                continue;
            }
            // On the first visit the term goes back on the stack marked as expanded, beneath its
            // arguments, and is popped again only after they are compiled. The root thus becomes
            // the last operation, where eval finds its result.
            if (!expanded) {
                stack.push_back({u, true});
                for (std::size_t i = 0; i < zent_term_arity(u); ++i) {
                    stack.push_back({zent_term_get_arg(u, i), false});
                }
                continue;
            }
            Op op;
            for (std::size_t i = 0; i < zent_term_arity(u) && i < 2; ++i) {
                (i == 0 ? op.a : op.b) = index.at(zent_term_id(zent_term_get_arg(u, i)));
            }
            if (zent_term_is_true(env, u)) {
                op.kind = Op::NUM;
                op.value = Rat(1);
            } else if (zent_term_is_false(env, u)) {
                op.kind = Op::NUM;
            } else if (zent_term_is_number(env, u)) {
                mpq_t q;
                mpq_init(q);
                zent_term_to_number(env, u, q);
                op.kind = Op::NUM;
                op.value = Rat(mpz_get_si(mpq_numref(q)), mpz_get_si(mpq_denref(q)));
                mpq_clear(q);
            } else if (zent_term_is_constant(env, u)) {
                op.kind = Op::INPUT;
                op.a = -1;
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    if (inputs[i].repr == u.repr) {
                        op.a = static_cast<int>(i);
                    }
                }
                // This check does not stop the test: the operand stays -1 and eval reads 0 for it.
                EXPECT_GE(op.a, 0) << "an unexpected constant";
            } else if (zent_term_is_not(env, u)) {
                op.kind = Op::NOT;
            } else if (zent_term_is_and(env, u)) {
                op.kind = Op::AND;
            } else if (zent_term_is_or(env, u)) {
                op.kind = Op::OR;
            } else if (zent_term_is_iff(env, u) || zent_term_is_equal(env, u)) {
                // One operation serves both, since Booleans are held as 0 or 1 and can be compared
                // like numbers.
                op.kind = Op::EQ;
            } else if (zent_term_is_leq(env, u)) {
                op.kind = Op::LEQ;
            } else if (zent_term_is_plus(env, u)) {
                op.kind = Op::PLUS;
            } else if (zent_term_is_times(env, u)) {
                op.kind = Op::TIMES;
            } else {
                char* text = zent_term_repr(u);
                ADD_FAILURE() << "cannot evaluate " << text;
                zent_free(text);
                op.kind = Op::NUM;
            }
            index[zent_term_id(u)] = static_cast<int>(ops_.size());
            ops_.push_back(op);
        }
    }

    // One pass in order is enough, since operands have lower positions than their users. Every
    // entry of values_ is rewritten on each call, and the vector's storage is reused. The inputs
    // must follow the order given to the constructor.
    Rat eval(const std::vector<Rat>& inputs) {
        values_.resize(ops_.size());
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            const Op& o = ops_[i];
            Rat& v = values_[i];
            switch (o.kind) {
            case Op::NUM:
                v = o.value;
                break;
            case Op::INPUT:
                v = o.a >= 0 ? inputs[static_cast<std::size_t>(o.a)] : Rat(0);
                break;
            case Op::NOT:
                v = Rat(at(o.a).num == 0 ? 1 : 0);
                break;
            case Op::AND:
                v = Rat(at(o.a).num != 0 && at(o.b).num != 0 ? 1 : 0);
                break;
            case Op::OR:
                v = Rat(at(o.a).num != 0 || at(o.b).num != 0 ? 1 : 0);
                break;
            case Op::EQ:
                v = Rat(at(o.a) == at(o.b) ? 1 : 0);
                break;
            case Op::LEQ:
                v = Rat(at(o.a) <= at(o.b) ? 1 : 0);
                break;
            case Op::PLUS:
                v = at(o.a) + at(o.b);
                break;
            case Op::TIMES:
                v = at(o.a) * at(o.b);
                break;
            }
        }
        return values_.back();
    }

private:
    struct Op {
        enum Kind { NUM, INPUT, NOT, AND, OR, EQ, LEQ, PLUS, TIMES } kind = NUM;
        int a = -1;
        int b = -1;
        Rat value;
    };
    const Rat& at(int i) const { return values_[static_cast<std::size_t>(i)]; }

    std::vector<Op> ops_;
    std::vector<Rat> values_;
};

// Whether constant c occurs in t.
inline bool mentions(zent_term t, zent_term c) {
    std::vector<zent_term> stack{t};
    // Terms can share subterms, so each id is expanded once; the explicit stack keeps deep terms
    // from using up the call stack.
    std::map<std::size_t, bool> seen;
    while (!stack.empty()) {
        zent_term u = stack.back();
        stack.pop_back();
        if (!seen.emplace(zent_term_id(u), true).second) {
            continue;
        }
        if (u.repr == c.repr) {
            return true;
        }
        for (std::size_t i = 0; i < zent_term_arity(u); ++i) {
            stack.push_back(zent_term_get_arg(u, i));
        }
    }
    return false;
}

} // namespace existelim_testing

#endif
