// Random literal and clause sets over one to three variables of a tiny
// format, with an oracle that enumerates every assignment (IEEEFloat as the
// evaluator, through precomputed operation tables).
#ifndef TESTS_ZENTROV_THEORY_FP_ACDCL_ORACLE_H
#define TESTS_ZENTROV_THEORY_FP_ACDCL_ORACLE_H

#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace acdcloracle {

using fptesting::Values;
using zent::IEEEFloat;
using zent::Term;
using zent::TermManager;
using zent::TheoryLit;

// The operation tables of a format: result positions in the packed order.
struct Tables {
    // Stores each result as a position in values, so the oracle runs no IEEEFloat arithmetic while
    // it enumerates. The two-operand tables are flat with the left operand as the row: for n = 30,
    // the pair (2, 5) sits at 2 * 30 + 5 = 65.
    explicit Tables(const IEEEFloat::format& f) : values(f) {
        const int n = values.size();
        // The op order must match Node::ADD to Node::DIV, and the mode numbers must match rm_text
        // and TermBuilder::rms, since the same integers index all of them.
        for (int op = 0; op < 4; ++op)
            for (int m = 0; m < 4; ++m) {
                arith[op][m].resize(n * n);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        // The operators below overwrite their left side, so each pair starts from
                        // a fresh copy, and the rounding mode is set on that copy.
                        IEEEFloat a = values.all[i];
                        a.rm = m;
                        const IEEEFloat& b = values.all[j];
                        if (op == 0)
                            a += b;
                        else if (op == 1)
                            a -= b;
                        else if (op == 2)
                            a *= b;
                        else
                            a /= b;
                        arith[op][m][i * n + j] = values.index(a);
                    }
            }
        neg.resize(n);
        lt.resize(n * n);
        le.resize(n * n);
        feq.resize(n * n);
        for (int i = 0; i < n; ++i) {
            IEEEFloat a = values.all[i];
            a.self_neg();
            neg[i] = values.index(a);
            for (int j = 0; j < n; ++j) {
                lt[i * n + j] = values.all[i] < values.all[j];
                le[i * n + j] = values.all[i] <= values.all[j];
                feq[i * n + j] = values.all[i] == values.all[j];
            }
        }
    }
    Values values;
    std::vector<int> arith[4][4];
    std::vector<int> neg;
    std::vector<char> lt, le, feq;
};

// An expression: a variable, a constant, an operation with a rounding
// constant (0..3) or the rounding variable (4), or a negation.
struct Node {
    enum Kind { VAR, CONST, ADD, SUB, MUL, DIV, NEG } kind;
    int index = 0; // variable number or constant position
    int rm = 0;
    // Indices into Problem::nodes, -1 when there is no operand. Children are stored before their
    // parent, which TermBuilder relies on when it builds the nodes in one ascending pass.
    int a = -1, b = -1;
};

struct Atom {
    // The order carries meaning: the generator draws from the ten kinds before RMEQ, ISNAN to
    // ISSUB are the ones with a single operand, and Printer::atom uses the value as an index into
    // its names.
    enum Kind { LT, LE, GT, GE, ISNAN, ISINF, ISZERO, ISSUB, EQ, FPEQ, RMEQ } kind;
    int a = -1, b = -1; // nodes; for RMEQ, b is the rounding constant
};

struct Lit {
    int atom;
    bool negated;
};

struct Problem {
    int num_vars = 1;
    bool uses_rm = false;
    std::vector<Node> nodes;
    std::vector<Atom> atoms;
    std::vector<std::vector<Lit>> clauses;
};

// Draws problems from a seeded mt19937, whose sequence the standard fixes, so a seed names the
// same problems on each run. Adding, removing or reordering a draw changes what is generated after
// it. The tables are held by reference and must outlive the generator.
class ProblemGenerator {
public:
    ProblemGenerator(unsigned seed, const Tables& t) : rng_(seed), t_(t) {}

    // max_vars: one to three variables.
    Problem problem(bool units_only, int max_vars) {
        Problem p;
        p.num_vars = 1 + static_cast<int>(rng_() % static_cast<unsigned>(max_vars));
        // Provisional: expr needs the flag while it builds operations, and it is settled below
        // once the nodes are known.
        p.uses_rm = rng_() % 2 == 0;
        const int n_clauses = 1 + static_cast<int>(rng_() % 4);
        for (int c = 0; c < n_clauses; ++c) {
            std::vector<Lit> clause;
            // Parsed as (units_only || odd draw) ? 1 : 2. With units_only the draw is skipped, so
            // the two modes consume the random sequence differently.
            const int len = units_only || rng_() % 2 ? 1 : 2;
            for (int k = 0; k < len; ++k)
                clause.push_back({atom(p), rng_() % 3 == 0});
            p.clauses.push_back(clause);
        }
        // The flag stays set only if some operation really rounds with r. Otherwise r would be
        // declared and enumerated over four modes with no effect on the result.
        if (p.uses_rm) {
            bool used = false;
            for (const Node& n : p.nodes)
                used = used || (n.kind >= Node::ADD && n.kind <= Node::DIV && n.rm == 4);
            p.uses_rm = used;
        }
        if (p.uses_rm) {
            // The rounding variable is fixed, as the lemmas of the search do.
            Atom a;
            a.kind = Atom::RMEQ;
            a.b = static_cast<int>(rng_() % 4);
            p.atoms.push_back(a);
            // A unit clause, so a units_only problem still has one literal per clause. As it fixes
            // r, decide_directly can read the mode back from it.
            p.clauses.push_back({{static_cast<int>(p.atoms.size()) - 1, false}});
            // One time in three, a further clause excludes a mode. If it draws the mode fixed
            // above, say r = RTZ and not r = RTZ, the problem is unsatisfiable whatever the other
            // clauses say.
            if (rng_() % 3 == 0) {
                a.b = static_cast<int>(rng_() % 4);
                p.atoms.push_back(a);
                p.clauses.push_back({{static_cast<int>(p.atoms.size()) - 1, true}});
            }
        }
        return p;
    }

private:
    int leaf(Problem& p) {
        Node n;
        if (rng_() % 4 == 0) {
            n.kind = Node::CONST;
            const int size = t_.values.size();
            const int zero = t_.values.index(IEEEFloat(t_.values.f, IEEEFloat::RNE));
            // Half of the constants come from these six positions, at the ends of the packed order
            // and around zero; a uniform draw alone would hit them less often as the format grows.
            // Both neighbours of zero must lie inside the table.
            const int special[] = {0, 1, zero - 1, zero, size - 1, zero + 1};
            n.index = rng_() % 2 ? special[rng_() % 6] : static_cast<int>(rng_() % size);
        } else {
            n.kind = Node::VAR;
            n.index = static_cast<int>(rng_() % p.num_vars);
        }
        p.nodes.push_back(n);
        return static_cast<int>(p.nodes.size()) - 1;
    }
    // Returns the index of the new root. At depth 0, or for k below 3, that is a leaf. k = 3 gives
    // a negation and 4 to 7 give ADD to DIV, so k = 6 gives Node::ADD + 2, which is MUL.
    int expr(Problem& p, int depth) {
        const unsigned k = rng_() % 8;
        if (depth == 0 || k < 3)
            return leaf(p);
        Node n;
        if (k == 3) {
            n.kind = Node::NEG;
            n.a = expr(p, depth - 1);
        } else {
            n.kind = static_cast<Node::Kind>(Node::ADD + (k - 4));
            n.rm = p.uses_rm && rng_() % 2 ? 4 : static_cast<int>(rng_() % 4);
            n.a = expr(p, depth - 1);
            n.b = expr(p, depth - 1);
        }
        p.nodes.push_back(n);
        return static_cast<int>(p.nodes.size()) - 1;
    }
    int atom(Problem& p) {
        Atom a;
        a.kind = static_cast<Atom::Kind>(rng_() % 10);
        // The left side nests at most two operations and the right at most one, which bounds the
        // recursion in the oracle. For the single-operand kinds b stays -1, and Printer::atom
        // recognises them by that.
        a.a = expr(p, 2);
        if (a.kind < Atom::ISNAN || a.kind >= Atom::EQ)
            a.b = expr(p, 1);
        p.atoms.push_back(a);
        return static_cast<int>(p.atoms.size()) - 1;
    }

    std::mt19937 rng_;
    const Tables& t_;
};

// Every assignment of the variables (and of the rounding variable).
class Oracle {
public:
    Oracle(const Tables& t, const Problem& p) : t_(t), p_(p), vals_(p.nodes.size()) {}

    // Returns the position of node i's value, with vars holding one position per variable and rm
    // the mode of r. Nothing is cached, so each call walks the whole expression under i.
    int eval_node(int i, const std::vector<int>& vars, int rm) {
        const Node& n = p_.nodes[i];
        const int size = t_.values.size();
        switch (n.kind) {
        case Node::VAR:
            return vars[n.index];
        case Node::CONST:
            return n.index;
        case Node::NEG:
            return t_.neg[eval_node(n.a, vars, rm)];
        default: {
            const int a = eval_node(n.a, vars, rm);
            const int b = eval_node(n.b, vars, rm);
            return t_.arith[n.kind - Node::ADD][n.rm == 4 ? rm : n.rm][a * size + b];
        }
        }
    }
    bool eval_atom(int i, const std::vector<int>& vars, int rm) {
        const Atom& a = p_.atoms[i];
        const int size = t_.values.size();
        // Has to come before any node is evaluated, because a is -1 for this kind and b is a mode.
        if (a.kind == Atom::RMEQ)
            return rm == a.b;
        const int x = eval_node(a.a, vars, rm);
        const IEEEFloat& v = t_.values.all[x];
        switch (a.kind) {
        case Atom::ISNAN:
            return v.is_nan();
        case Atom::ISINF:
            return v.is_inf();
        case Atom::ISZERO:
            return v.is_zero();
        case Atom::ISSUB:
            return v.is_subnormal();
        default:
            break;
        }
        // Reached only by the two-operand kinds; for the others b is -1 and must not be used as a
        // node index.
        const int y = eval_node(a.b, vars, rm);
        switch (a.kind) {
        case Atom::LT:
            return t_.lt[x * size + y];
        case Atom::LE:
            return t_.le[x * size + y];
        case Atom::GT:
            return t_.lt[y * size + x];
        case Atom::GE:
            return t_.le[y * size + x];
        case Atom::EQ:
            // Identity, as SMT-LIB's = demands: NaN equals itself here, whereas fp.eq is false on
            // NaN, so the two kinds must not be merged.
            return x == y;
        default:
            return t_.feq[x * size + y];
        }
    }
    // Clauses are passed in rather than taken from p_, so a subset such as a conflict can be
    // tested too. An empty set holds; an empty clause never does.
    bool holds(const std::vector<std::vector<Lit>>& clauses, const std::vector<int>& vars, int rm) {
        for (const std::vector<Lit>& c : clauses) {
            bool any = false;
            for (const Lit& l : c)
                any = any || eval_atom(l.atom, vars, rm) != l.negated;
            if (!any)
                return false;
        }
        return true;
    }
    // Whether some assignment satisfies every clause.
    bool satisfiable(const std::vector<std::vector<Lit>>& clauses) {
        std::vector<int> vars(p_.num_vars, 0);
        const int size = t_.values.size();
        for (;;) {
            for (int rm = 0; rm < (p_.uses_rm ? 4 : 1); ++rm)
                if (holds(clauses, vars, rm))
                    return true;
            int k = 0;
            // Counts like an odometer with vars[0] fastest: a digit that reaches size wraps to 0
            // and carries into the next. With size 30, (29, 4) becomes (0, 5). A carry out of the
            // last digit means every assignment has been tried.
            while (k < p_.num_vars && ++vars[k] == size)
                vars[k++] = 0;
            if (k == p_.num_vars)
                return false;
        }
    }

private:
    const Tables& t_;
    const Problem& p_;
    std::vector<int> vals_;
};

inline const char* rm_text(int m) {
    static const char* const names[] = {"RNE", "RTZ", "RTP", "RTN", "r"};
    return names[m];
}

inline std::string bits_text(std::uint64_t v, unsigned w) {
    std::string s = "#b";
    for (unsigned i = w; i-- > 0;)
        s += (v >> i) & 1 ? '1' : '0';
    return s;
}

// SMT-LIB 2 texts of the problem, over variables x0.. and r.
class Printer {
public:
    Printer(const Tables& t, const Problem& p) : t_(t), p_(p) {}
    std::string node(int i) const {
        const Node& n = p_.nodes[i];
        switch (n.kind) {
        case Node::VAR:
            return "x" + std::to_string(n.index);
        case Node::CONST: {
            const IEEEFloat& v = t_.values.all[n.index];
            // The bits are read as a decimal number that must fit in 64 bits, or stoull throws.
            // The layout is sign, e exponent bits, s fraction bits: with e = 3 and s = 2, 22 is 0
            // 101 10 and prints as (fp #b0 #b101 #b10).
            const std::uint64_t bits = std::stoull(v.get_bits().to_str());
            const unsigned e = static_cast<unsigned>(t_.values.f.e);
            const unsigned s = static_cast<unsigned>(t_.values.f.s);
            return "(fp " + bits_text(bits >> (e + s), 1) + " " +
                   bits_text((bits >> s) & ((1U << e) - 1), e) + " " +
                   bits_text(bits & ((1U << s) - 1), s) + ")";
        }
        case Node::NEG:
            return "(fp.neg " + node(n.a) + ")";
        default: {
            static const char* const ops[] = {"fp.add", "fp.sub", "fp.mul", "fp.div"};
            return std::string("(") + ops[n.kind - Node::ADD] + " " + rm_text(n.rm) + " " +
                   node(n.a) + " " + node(n.b) + ")";
        }
        }
    }
    std::string atom(int i) const {
        const Atom& a = p_.atoms[i];
        static const char* const names[] = {"fp.lt",          "fp.leq",        "fp.gt",
                                            "fp.geq",         "fp.isNaN",      "fp.isInfinite",
                                            "fp.isZero",      "fp.isSubnormal", "=",
                                            "fp.eq"};
        // RMEQ lies past the last entry of names, so it is handled before the array is read.
        if (a.kind == Atom::RMEQ)
            return std::string("(= r ") + rm_text(a.b) + ")";
        if (a.b < 0)
            return std::string("(") + names[a.kind] + " " + node(a.a) + ")";
        return std::string("(") + names[a.kind] + " " + node(a.a) + " " + node(a.b) + ")";
    }
    std::string lit(const Lit& l) const {
        return l.negated ? "(not " + atom(l.atom) + ")" : atom(l.atom);
    }
    std::string clause(const std::vector<Lit>& c) const {
        if (c.size() == 1)
            return lit(c[0]);
        std::string s = "(or";
        for (const Lit& l : c)
            s += " " + lit(l);
        return s + ")";
    }
    std::string script() const {
        std::string s;
        // SMT-LIB counts the hidden bit in the significand width and the format here does not, so
        // (2, 2) is written (_ FloatingPoint 2 3).
        const std::string sort = "(_ FloatingPoint " + std::to_string(t_.values.f.e) + " " +
                                 std::to_string(t_.values.f.s + 1) + ")";
        for (int v = 0; v < p_.num_vars; ++v)
            s += "(declare-fun x" + std::to_string(v) + " () " + sort + ")\n";
        if (p_.uses_rm)
            s += "(declare-fun r () RoundingMode)\n";
        for (const std::vector<Lit>& c : p_.clauses)
            s += "(assert " + clause(c) + ")\n";
        return s;
    }

private:
    const Tables& t_;
    const Problem& p_;
};

// The problem's terms in a term manager (no simplification there).
class TermBuilder {
public:
    // Builds everything at once, in dependency order: variables and modes, then nodes, whose
    // operands must already be in nodes, then atoms. Afterwards nodes[i] and atoms[i] stand for
    // the problem's entries of the same index.
    TermBuilder(TermManager& tm, const Tables& t, const Problem& p) : tm_(tm), t_(t), p_(p) {
        const IEEEFloat::format& f = t.values.f;
        for (int v = 0; v < p.num_vars; ++v)
            vars.push_back(fptesting::fp_var(tm, "x" + std::to_string(v), f));
        r = tm.make_constant(tm.make_symbol("r", tm.get_fprounding_type()));
        rms[0] = tm.make_fprounding_even();
        rms[1] = tm.make_fprounding_zero();
        rms[2] = tm.make_fprounding_plus_inf();
        rms[3] = tm.make_fprounding_minus_inf();
        rms[4] = r;
        for (std::size_t i = 0; i < p.nodes.size(); ++i)
            nodes.push_back(node(static_cast<int>(i)));
        for (std::size_t i = 0; i < p.atoms.size(); ++i)
            atoms.push_back(atom(static_cast<int>(i)));
    }
    TheoryLit lit(const Lit& l) const { return TheoryLit(atoms[l.atom], l.negated); }

    std::vector<const Term*> vars;
    const Term* r;
    const Term* rms[5];
    std::vector<const Term*> nodes;
    std::vector<const Term*> atoms;

private:
    const Term* node(int i) {
        const Node& n = p_.nodes[i];
        const unsigned long e = t_.values.f.e;
        const unsigned long s = t_.values.f.s;
        switch (n.kind) {
        case Node::VAR:
            return vars[n.index];
        case Node::CONST:
            return tm_.make_fp_bits_number(t_.values.all[n.index].get_bits(), e, s);
        case Node::NEG:
            return tm_.make_term(tm_.make_fp_neg_symbol(e, s), {nodes[n.a]});
        default: {
            const zent::Symbol* sym = n.kind == Node::ADD   ? tm_.make_fp_add_symbol(e, s)
                                      : n.kind == Node::SUB ? tm_.make_fp_sub_symbol(e, s)
                                      : n.kind == Node::MUL ? tm_.make_fp_mul_symbol(e, s)
                                                            : tm_.make_fp_div_symbol(e, s);
            return tm_.make_term(sym, {rms[n.rm], nodes[n.a], nodes[n.b]});
        }
        }
    }
    const Term* atom(int i) {
        const Atom& a = p_.atoms[i];
        const unsigned long e = t_.values.f.e;
        const unsigned long s = t_.values.f.s;
        switch (a.kind) {
        case Atom::RMEQ:
            return tm_.make_equal(r, rms[a.b]);
        case Atom::LT:
            return tm_.make_term(tm_.make_fp_lt_symbol(e, s), {nodes[a.a], nodes[a.b]});
        case Atom::LE:
            return tm_.make_term(tm_.make_fp_le_symbol(e, s), {nodes[a.a], nodes[a.b]});
        case Atom::GT:
            // x > y is built as y < x, whereas Printer writes fp.gt, so the literal test and the
            // clause test hand these atoms over in different forms.
            return tm_.make_term(tm_.make_fp_lt_symbol(e, s), {nodes[a.b], nodes[a.a]});
        case Atom::GE:
            return tm_.make_term(tm_.make_fp_le_symbol(e, s), {nodes[a.b], nodes[a.a]});
        case Atom::ISNAN:
            return tm_.make_term(tm_.make_fp_isnan_symbol(e, s), {nodes[a.a]});
        case Atom::ISINF:
            return tm_.make_term(tm_.make_fp_isinf_symbol(e, s), {nodes[a.a]});
        case Atom::ISZERO:
            return tm_.make_term(tm_.make_fp_iszero_symbol(e, s), {nodes[a.a]});
        case Atom::ISSUB:
            return tm_.make_term(tm_.make_fp_issubnormal_symbol(e, s), {nodes[a.a]});
        case Atom::EQ:
            return tm_.make_equal(nodes[a.a], nodes[a.b]);
        default:
            return tm_.make_term(tm_.make_fp_equal_symbol(e, s), {nodes[a.a], nodes[a.b]});
        }
    }

    TermManager& tm_;
    const Tables& t_;
    const Problem& p_;
};

} // namespace acdcloracle

#endif
