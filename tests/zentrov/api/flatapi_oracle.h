// The oracle of the flat-interface tests: satisfiability of a set of
// formulas by search over interpretations (Ackermann: each application
// value chosen among the values in use or one fresh value), and the check of
// a solver model under the tests' own evaluator.
#ifndef TESTS_ZENTROV_API_FLATAPI_ORACLE_H
#define TESTS_ZENTROV_API_FLATAPI_ORACLE_H

#include "tests/zentrov/api/flatapi_testing.h"

#include <gmp.h>

#include <cstdint>
#include <cstring>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace flatapi_testing {

// Decides small problems over equalities and uninterpreted functions without the solver, and
// evaluates the solver's models independently. BruteForce numbers the distinct atoms, tries each
// truth assignment, and accepts one that makes the roots true and whose equalities survive
// congruence closure. ModelChecker takes the solver's values for constants and applications,
// computes everything else itself, and records argument and result pairs to see that applications
// behave as functions. Both refer to a Problem they do not own, which must outlive them.
class BruteForce {
public:
    BruteForce(const Problem& p, int, int, bool numerals) : p_(p), numerals_(numerals) {}

    // Whether every root evaluates to true under some interpretation:
    // every truth assignment to the atoms (Boolean constants and
    // equalities) that makes the roots true is tried, and its equalities and
    // disequalities, if-then-else terms resolved by it, are checked by
    // congruence closure with distinct numerals (Ackermann's reduction).
    bool satisfiable(const std::vector<int>& roots) {
        // Atoms are numbered afresh on each call, so one object can decide several sets of roots
        // in turn.
        atoms_.clear();
        index_.clear();
        for (int r : roots) {
            collect(r);
        }
        // The check is not fatal: a larger problem is reported as a failure but still enumerated.
        // Twenty atoms already mean 2^20 = 1048576 assignments.
        EXPECT_LE(atoms_.size(), 20u) << "the brute force would take too long";
        const std::uint64_t n = std::uint64_t(1) << atoms_.size();
        for (std::uint64_t mask = 0; mask < n; ++mask) {
            mask_ = mask;
            bool all = true;
            for (int r : roots) {
                all = all && truth(r);
            }
            // The closure is the costly part, so it runs only for assignments that satisfy the
            // roots.
            if (all && consistent()) {
                return true;
            }
        }
        return false;
    }

private:
    void collect(int i) {
        const Node& n = p_.nodes[i];
        // Only the first node with a given key gets a bit. Giving a repeated atom two bits would
        // double the search for nothing.
        if ((n.kind == Node::BVAR || n.kind == Node::EQ) && !index_.count(key(i))) {
            index_[key(i)] = static_cast<int>(atoms_.size());
            atoms_.push_back(i);
        }
        // A negative child means there is none. For the three excluded kinds the field a holds a
        // number of the constant or numeral, not a node index, and must not be followed.
        // Descending through equalities also finds the atoms in conditions of if-then-else terms.
        for (int c : {n.a, n.b, n.c}) {
            if (c >= 0 && n.kind != Node::BVAR && n.kind != Node::CONST && n.kind != Node::NUM) {
                collect(c);
            }
        }
    }

    // Equal nodes (one Boolean constant, one pair of sides) share a key.
    std::string key(int i) const {
        const Node& n = p_.nodes[i];
        if (n.kind == Node::BVAR) {
            return "b" + std::to_string(n.a);
        }
        std::string a = term_key(n.a);
        std::string b = term_key(n.b);
        // The two sides are put in order, so c0 = c1 and c1 = c0 both get the key "=c0,c1".
        return a < b ? "=" + a + "," + b : "=" + b + "," + a;
    }

    std::string term_key(int i) const {
        const Node& n = p_.nodes[i];
        switch (n.kind) {
        case Node::CONST:
            return "c" + std::to_string(n.a);
        case Node::NUM:
            return "n" + std::to_string(n.a);
        case Node::F:
            return "f(" + term_key(n.a) + ")";
        case Node::G:
            return "g(" + term_key(n.a) + "," + term_key(n.b) + ")";
        case Node::ITE:
            return "ite(" + key_of_formula(n.a) + "," + term_key(n.b) + "," + term_key(n.c) + ")";
        default:
            return key_of_formula(i);
        }
    }

    std::string key_of_formula(int i) const {
        const Node& n = p_.nodes[i];
        switch (n.kind) {
        case Node::BVAR:
        case Node::EQ:
            return key(i);
        case Node::NOT:
            return "!" + key_of_formula(n.a);
        default:
            // Operands are not sorted here, so conditions that differ only in order give different
            // keys. That can add an atom but not change the answer: both equalities resolve to the
            // same terms, and consistent() rejects giving them opposite values.
            return std::to_string(static_cast<int>(n.kind)) + "(" + key_of_formula(n.a) + "," +
                   key_of_formula(n.b) + ")";
        }
    }

    // Throws if the key is unknown, so collect must have visited every root in use.
    bool atom_value(int i) const { return (mask_ >> index_.at(key(i))) & 1; }

    bool truth(int i) const {
        const Node& n = p_.nodes[i];
        switch (n.kind) {
        case Node::BVAR:
        case Node::EQ:
            return atom_value(i);
        case Node::NOT:
            return !truth(n.a);
        case Node::AND:
            return truth(n.a) && truth(n.b);
        case Node::OR:
            return truth(n.a) || truth(n.b);
        case Node::IFF:
            return truth(n.a) == truth(n.b);
        default:
            return false;
        }
    }

    // The term an if-then-else stands for under the assignment, as a key.
    std::string resolved(int i) {
        const Node& n = p_.nodes[i];
        std::string k;
        switch (n.kind) {
        case Node::CONST:
        case Node::NUM:
            k = term_key(i);
            break;
        case Node::F:
            k = "f(" + resolved(n.a) + ")";
            // The argument keys are remembered next to the function name so that consistent() can
            // look up their classes later. They contain no \x01, which lets G join its two
            // arguments with it.
            args_[k] = {"f", resolved(n.a)};
            break;
        case Node::G:
            k = "g(" + resolved(n.a) + "," + resolved(n.b) + ")";
            args_[k] = {"g", resolved(n.a) + "\x01" + resolved(n.b)};
            break;
        case Node::ITE:
            // Returns the key of the chosen branch, so the if-then-else never gets a class of its
            // own. With the condition true, f(ite(b,c0,c1)) resolves to f(c0).
            return truth(n.a) ? resolved(n.b) : resolved(n.c);
        default:
            break;
        }
        // Each term starts as its own representative; an entry that is already there is kept.
        if (!parent_.count(k)) {
            parent_[k] = k;
        }
        return k;
    }

    std::string find(const std::string& k) {
        std::string r = k;
        // Follows parents to the representative. The key must have been registered by resolved(),
        // since looking up an unknown one would insert an empty entry.
        while (parent_[r] != r) {
            r = parent_[r];
        }
        return r;
    }

    bool consistent() {
        // Rebuilt for each assignment, because the branches taken by if-then-else terms, and with
        // them the set of terms, depend on the mask.
        parent_.clear();
        args_.clear();
        std::vector<std::pair<std::string, std::string>> eqs;
        std::vector<std::pair<std::string, std::string>> diseqs;
        for (int a : atoms_) {
            const Node& n = p_.nodes[a];
            // Boolean constants can take either value freely, so only equalities can make an
            // assignment inconsistent.
            if (n.kind != Node::EQ) {
                continue;
            }
            auto pair = std::make_pair(resolved(n.a), resolved(n.b));
            (atom_value(a) ? eqs : diseqs).push_back(pair);
        }
        // Merging starts only after all terms are registered, and disequalities wait until the
        // closure is done, since a later merge could still violate one.
        for (const auto& e : eqs) {
            parent_[find(e.first)] = find(e.second);
        }
        // Congruence to a fixpoint: applications of one function to equal
        // arguments are equal.
        for (bool changed = true; changed;) {
            changed = false;
            // Signatures are made of class representatives and go stale after a merge, so the
            // table starts empty in every pass. If c0 and c1 are merged with c1 as representative,
            // f(c0) and f(c1) both read "f:c1;" and are merged too. Each change leaves one class
            // fewer, so the loop ends.
            std::map<std::string, std::string> seen;
            for (const auto& entry : args_) {
                std::string sig = entry.second.first + ":";
                const std::string& args = entry.second.second;
                std::size_t start = 0;
                for (;;) {
                    const std::size_t cut = args.find("\x01", start);
                    // When no separator is left, cut is npos and the length runs past the end;
                    // substr then clips it to the rest of the string.
                    sig += find(args.substr(start, cut - start)) + ";";
                    if (cut == std::string::npos) {
                        break;
                    }
                    start = cut + 1;
                }
                auto it = seen.find(sig);
                if (it == seen.end()) {
                    seen[sig] = entry.first;
                } else if (find(it->second) != find(entry.first)) {
                    parent_[find(it->second)] = find(entry.first);
                    changed = true;
                }
            }
        }
        for (const auto& d : diseqs) {
            if (find(d.first) == find(d.second)) {
                return false;
            }
        }
        if (numerals_) {
            std::set<std::string> classes;
            for (int k = 0; k < 3; ++k) {
                const std::string num = "n" + std::to_string(k);
                // Numerals 0, 1 and 2 must lie in different classes, and a failed insert means two
                // of them share one. Testing for presence first keeps find() away from numerals
                // that occur in no equality.
                if (parent_.count(num) && !classes.insert(find(num)).second) {
                    return false;
                }
            }
        }
        // The remaining classes can each be given a value of their own, which yields an
        // interpretation over an unbounded domain.
        return true;
    }

    const Problem& p_;
    bool numerals_;
    std::vector<int> atoms_;
    // Maps an atom's key to its bit in mask_, which is also its position in atoms_.
    std::map<std::string, int> index_;
    std::uint64_t mask_ = 0;
    std::map<std::string, std::string> parent_;
    std::map<std::string, std::pair<std::string, std::string>> args_;
};

// Evaluates the roots under the values a solver model gives every term of
// the problem: numerals by their number, other values (abstract ones) by
// their identity; the application values must form functions. Failures are
// reported through gtest; the result tells whether all held.
class ModelChecker {
public:
    // Values are cached in model_ and the function tables, so a checker describes a single model.
    // After another solve a new one is needed.
    ModelChecker(zent_env env, const Problem& p, TermBuilder& builder)
        : env_(env), p_(p), builder_(builder) {}

    bool check(const std::vector<int>& roots) {
        for (int r : roots) {
            if (value(r) != 1) {
                char* text = zent_term_repr(builder_.build(r));
                std::string values;
                // Lists only the nodes whose values were requested up to this point, not the whole
                // problem.
                for (const auto& e : model_) {
                    char* t = zent_term_repr(builder_.build(e.first));
                    values += std::string(" ") + t + "=" + std::to_string(e.second);
                    zent_free(t);
                }
                ADD_FAILURE() << "formula " << text << " is false in the model:" << values;
                zent_free(text);
                return false;
            }
        }
        // All roots may be true and the model still wrong, for instance if an application had two
        // results for the same argument.
        return consistent_;
    }

    // The model value of a problem node through zent_get_model_value.
    long model_value(int i) {
        auto it = model_.find(i);
        if (it != model_.end()) {
            return it->second;
        }
        zent_term v = zent_get_model_value(env_, builder_.build(i));
        long out = 0;
        if (ZENT_ERROR_TERM(v)) {
            ADD_FAILURE() << "no model value: " << zent_last_error_message(env_);
            // Evaluation goes on with 0, but the flag makes check() return false even if the roots
            // happen to come out true.
            consistent_ = false;
        } else if (zent_term_is_true(env_, v)) {
            out = 1;
        } else if (zent_term_is_false(env_, v)) {
            out = 0;
        } else if (zent_term_is_number(env_, v)) {
            mpq_t q;
            mpq_init(q);
            EXPECT_EQ(zent_term_to_number(env_, v, q), 0);
            if (mpz_cmp_ui(mpq_denref(q), 1) == 0) {
                out = mpz_get_si(mpq_numref(q));
            } else {
                // A fraction (a Real value) equals no numeral of the problem:
                // it gets an identity of its own, the same for equal values.
                char* text = mpq_get_str(nullptr, 10, q);
                // The identity is reserved on first sight: 1/2 gets 2000000000, a later 1/3 gets
                // 2000000001, and another 1/2 finds the first entry again.
                out = fractions_.emplace(text, 2000000000L + static_cast<long>(fractions_.size()))
                          .first->second;
                void (*release)(void*, size_t) = nullptr;
                // GMP allocated the string with its current allocation functions, so it has to go
                // back through the matching free function, which also takes the size including the
                // terminator.
                mp_get_memory_functions(nullptr, nullptr, &release);
                release(text, std::strlen(text) + 1);
            }
            mpq_clear(q);
        } else {
            EXPECT_TRUE(zent_term_is_constant(env_, v)) << "value is not a value";
            char* name = zent_decl_get_name(zent_term_get_decl(v));
            EXPECT_EQ(name[0], '@') << name;
            // Abstract values are distinct from each other and from numerals.
            out = 1000 + static_cast<long>(zent_term_id(v));
            zent_free(name);
        }
        // Stored after a failure too, so that a bad value is reported once and not at each use of
        // the node.
        model_[i] = out;
        return out;
    }

    long value(int i) {
        const Node& n = p_.nodes[i];
        switch (n.kind) {
        case Node::BVAR:
        case Node::CONST:
            return model_value(i);
        case Node::NUM:
            // A numeral stands for itself; the solver is not asked for its value.
            return n.a;
        case Node::NOT:
            return !value(n.a);
        case Node::AND:
            // Short-circuiting means that applications in an operand that is skipped are neither
            // queried nor entered in the tables.
            return value(n.a) && value(n.b);
        case Node::OR:
            return value(n.a) || value(n.b);
        case Node::IFF:
        case Node::EQ:
            return value(n.a) == value(n.b);
        case Node::F:
            // The arguments come from this evaluator and only the result from the solver. The 0
            // merely fills the pair, and G has its own table, so the two functions cannot clash.
            return table(f_, {value(n.a), 0}, model_value(i));
        case Node::G:
            return table(f2_, {value(n.a), value(n.b)}, model_value(i));
        case Node::ITE:
            // Computed from the condition and the chosen branch, so the solver's own value for the
            // whole term is not consulted.
            return value(n.a) ? value(n.b) : value(n.c);
        }
        return 0;
    }

private:
    long table(std::map<std::pair<long, long>, long>& t, std::pair<long, long> key, long v) {
        // The first result seen for an argument pair defines the function there. If c0 and c1 both
        // have value 5 but f(c0) is 1 and f(c1) is 2, the second lookup of (5, 0) finds the
        // conflict.
        auto it = t.find(key);
        if (it == t.end()) {
            t[key] = v;
        } else if (it->second != v) {
            ADD_FAILURE() << "the model's function values are not a function";
            consistent_ = false;
        }
        return v;
    }

    zent_env env_;
    const Problem& p_;
    TermBuilder& builder_;
    std::map<int, long> model_;
    std::map<std::string, long> fractions_;
    std::map<std::pair<long, long>, long> f_;
    std::map<std::pair<long, long>, long> f2_;
    bool consistent_ = true;
};

} // namespace flatapi_testing

#endif
