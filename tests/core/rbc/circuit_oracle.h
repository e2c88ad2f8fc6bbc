#ifndef TESTS_CORE_RBC_CIRCUIT_ORACLE_H
#define TESTS_CORE_RBC_CIRCUIT_ORACLE_H

// Oracles for circuits and their CNF: truth tables computed by a walk of the tests' own over the
// vertices, random circuits built through every constructor, and an exhaustive satisfiability
// check of small clause sets.

#include "core/opt/opts_handler.h"
#include "core/rbc/rbc.h"
#include "core/rbc/rbc_private.h"
#include "tests/core/library_env.h"
#include "tests/core/rbc/circuit_eval.h"

#include <bitset>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace circuit_oracle {

// Truth tables over variables 0 .. 7: bit a is the value under the assignment whose bit i is
// variable i's value.
using Table = std::bitset<256>;

inline Table variable_table(int index) {
    Table t;
    for (int a = 0; a < 256; ++a) {
        t[a] = ((a >> index) & 1) != 0;
    }
    return t;
}

// The truth table of a circuit over variables below 8.
inline Table truth_table(Rbc_ptr f) {
    return circuit_eval::circuit_value<Table>(f, variable_table, Table().set());
}

// The value of a circuit under an assignment of any number of variables (index -> value).
inline bool evaluate(Rbc_ptr f, const std::vector<bool>& values) {
    return circuit_eval::circuit_value<bool>(
        f, [&](int index) -> bool { return values.at((size_t)index); }, true);
}

enum class Op { And, Or, Iff, Xor, Ite, Not };

// Builds random circuits over the variables first .. first + count - 1 through every
// constructor with random signs, keeping every intermediate circuit as a possible operand.
class RandomCircuits {
public:
    RandomCircuits(Rbc_Manager_ptr rbcm, unsigned seed, int first, int count)
        : rbcm_(rbcm), rng_(seed) {
        for (int i = 0; i < count; ++i) {
            pool_.push_back(Rbc_GetIthVar(rbcm, first + i));
        }
    }

    Rbc_ptr operand() {
        Rbc_ptr f = pool_[pick(pool_.size())];
        return coin() ? Rbc_MakeNot(rbcm_, f) : f;
    }

    Rbc_ptr apply(Op op, Rbc_ptr a, Rbc_ptr b, Rbc_ptr c, int sign) {
        switch (op) {
        case Op::And:
            return Rbc_MakeAnd(rbcm_, a, b, sign);
        case Op::Or:
            return Rbc_MakeOr(rbcm_, a, b, sign);
        case Op::Iff:
            return Rbc_MakeIff(rbcm_, a, b, sign);
        case Op::Xor:
            return Rbc_MakeXor(rbcm_, a, b, sign);
        case Op::Ite:
            return Rbc_MakeIte(rbcm_, a, b, c, sign);
        case Op::Not:
            return Rbc_MakeNot(rbcm_, a);
        }
        return nullptr;
    }

    Op random_op() { return (Op)pick(6); }

    // One more random circuit, added to the pool.
    Rbc_ptr grow() {
        Rbc_ptr f = apply(random_op(), operand(), operand(), operand(), coin() ? 1 : 0);
        pool_.push_back(f);
        return f;
    }

    Rbc_ptr circuit(int operations) {
        Rbc_ptr f = operand();
        for (int i = 0; i < operations; ++i) {
            f = grow();
        }
        return f;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool coin() { return pick(2) == 1; }
    std::mt19937& rng() { return rng_; }

private:
    Rbc_Manager_ptr rbcm_;
    std::mt19937 rng_;
    std::vector<Rbc_ptr> pool_;
};

using Clause = std::vector<int>;

inline std::vector<Clause> clauses_of(Slist_ptr list) {
    std::vector<Clause> result;
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
        const int* clause = (const int*)Siter_element(it);
        Clause c;
        for (int i = 0; clause[i] != 0; ++i) {
            c.push_back(clause[i]);
        }
        result.push_back(c);
    }
    return result;
}

inline std::multiset<std::multiset<int>> clause_set(const std::vector<Clause>& clauses) {
    std::multiset<std::multiset<int>> result;
    for (const Clause& c : clauses) {
        result.insert(std::multiset<int>(c.begin(), c.end()));
    }
    return result;
}

inline void free_clause_list(Slist_ptr list) {
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
        MMfree(Siter_element(it));
    }
    Slist_destroy(list);
}

// Whether the clauses have a model extending the fixed values (variable -> value), decided by
// trying every value of the other variables in turn, a branch dropped as soon as one clause is
// false under it.
class Satisfiability {
public:
    explicit Satisfiability(const std::vector<Clause>& clauses) : clauses_(clauses) {
        for (const Clause& c : clauses_) {
            for (int literal : c) {
                const int v = std::abs(literal);
                if ((size_t)v >= occurs_.size()) {
                    occurs_.resize((size_t)v + 1);
                }
                occurs_[(size_t)v].push_back(&c - clauses_.data());
            }
        }
    }

    bool satisfiable(const std::map<int, bool>& fixed) {
        value_.assign(occurs_.size(), 0);
        for (const auto& [v, b] : fixed) {
            if ((size_t)v < value_.size()) {
                value_[(size_t)v] = b ? 1 : -1;
            }
        }
        for (size_t c = 0; c < clauses_.size(); ++c) {
            if (falsified(c)) {
                return false;
            }
        }
        free_.clear();
        for (size_t v = 1; v < value_.size(); ++v) {
            if (value_[v] == 0 && !occurs_[v].empty()) {
                free_.push_back((int)v);
            }
        }
        return search(0);
    }

private:
    bool falsified(size_t c) const {
        for (int literal : clauses_[c]) {
            const int value = value_[(size_t)std::abs(literal)];
            if (value == 0 || (value > 0) == (literal > 0)) {
                return false;
            }
        }
        return true;
    }

    bool search(size_t next) {
        if (next == free_.size()) {
            return true;
        }
        const int v = free_[next];
        for (int value : {1, -1}) {
            value_[(size_t)v] = value;
            bool ok = true;
            for (size_t c : occurs_[(size_t)v]) {
                if (falsified(c)) {
                    ok = false;
                    break;
                }
            }
            if (ok && search(next + 1)) {
                value_[(size_t)v] = 0;
                return true;
            }
        }
        value_[(size_t)v] = 0;
        return false;
    }

    const std::vector<Clause>& clauses_;
    std::vector<std::vector<size_t>> occurs_;
    std::vector<int> value_;
    std::vector<int> free_;
};

// A library environment with a circuit manager.
class RbcEnv : public NodePkgEnv {
protected:
    void SetUp() override {
        NodePkgEnv::SetUp();
        rbcm = Rbc_ManagerAlloc(env, 0);
    }
    void TearDown() override {
        Rbc_ManagerFree(rbcm);
        NodePkgEnv::TearDown();
    }

public:
    Rbc_ptr var(int i) { return Rbc_GetIthVar(rbcm, i); }
    Rbc_ptr neg(Rbc_ptr f) { return Rbc_MakeNot(rbcm, f); }
    Rbc_ptr And(Rbc_ptr a, Rbc_ptr b) { return Rbc_MakeAnd(rbcm, a, b, 0); }
    Rbc_ptr Or(Rbc_ptr a, Rbc_ptr b) { return Rbc_MakeOr(rbcm, a, b, 0); }
    Rbc_ptr Iff(Rbc_ptr a, Rbc_ptr b) { return Rbc_MakeIff(rbcm, a, b, 0); }
    Rbc_ptr Xor(Rbc_ptr a, Rbc_ptr b) { return Rbc_MakeXor(rbcm, a, b, 0); }
    Rbc_ptr Ite(Rbc_ptr c, Rbc_ptr t, Rbc_ptr e) { return Rbc_MakeIte(rbcm, c, t, e, 0); }
    Rbc_ptr one() { return Rbc_GetOne(rbcm); }
    Rbc_ptr zero() { return Rbc_GetZero(rbcm); }

    void use_algorithm(const char* name) {
        ASSERT_TRUE(OptsHandler_set_enum_option_value(opts, OPT_RBC_RBC2CNF_ALGORITHM, name));
    }

    // What a writer puts on a stream.
    std::string written(const std::function<void(FILE*)>& writer) {
        FILE* file = std::tmpfile();
        writer(file);
        std::fflush(file);
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            text += (char)c;
        }
        std::fclose(file);
        return text;
    }

    // What the action writes on the environment's logger.
    std::string logged(const std::function<void()>& action) {
        FILE* file = std::tmpfile();
        Logger_ptr saved =
            (Logger_ptr)BrannocEnv_set_or_replace_value(env, ENV_LOGGER, Logger_create(file));
        action();
        std::fflush(file);
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            text += (char)c;
        }
        Logger_destroy((Logger_ptr)BrannocEnv_set_or_replace_value(env, ENV_LOGGER, saved));
        return text;
    }

    void set_verbosity(int level) { ASSERT_TRUE(set_verbose_level(opts, level)); }

    Rbc_Manager_ptr rbcm = nullptr;
};

} // namespace circuit_oracle

#endif
