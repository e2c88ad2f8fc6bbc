// The oracle of the flat-interface tests: satisfiability of a set of
// formulas by search over interpretations (Ackermann: each application
// value chosen among the values in use or one fresh value), and the check of
// a solver model under the tests' own evaluator.
#ifndef TESTS_ZENTROV_API_FLATAPI_ORACLE_H
#define TESTS_ZENTROV_API_FLATAPI_ORACLE_H

#include "tests/zentrov/api/flatapi_testing.h"

#include <gmp.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace flatapi_testing {

class BruteForce {
public:
    BruteForce(const Problem& p, int num_bools, int num_consts, bool numerals)
        : p_(p), numerals_(numerals) {
        bools_.assign(num_bools, -1);
        consts_.assign(num_consts, UNSET);
    }

    // Whether every root evaluates to true under some interpretation.
    bool satisfiable(const std::vector<int>& roots) {
        roots_ = roots;
        return search();
    }

private:
    static constexpr long UNSET = -1000000;
    struct Need {
        int kind; // 0 bool, 1 constant, 2 f, 3 g
        long a;
        long b;
    };

    long eval(int i) {
        const Node& n = p_.nodes[i];
        switch (n.kind) {
        case Node::BVAR:
            if (bools_[n.a] < 0) {
                throw Need{0, n.a, 0};
            }
            return bools_[n.a];
        case Node::NOT:
            return !eval(n.a);
        case Node::AND:
            return eval(n.a) && eval(n.b);
        case Node::OR:
            return eval(n.a) || eval(n.b);
        case Node::IFF:
        case Node::EQ:
            return eval(n.a) == eval(n.b);
        case Node::CONST:
            if (consts_[n.a] == UNSET) {
                throw Need{1, n.a, 0};
            }
            return consts_[n.a];
        case Node::NUM:
            return n.a;
        case Node::F: {
            const long x = eval(n.a);
            auto it = f_.find(x);
            if (it == f_.end()) {
                throw Need{2, x, 0};
            }
            return it->second;
        }
        case Node::G: {
            const long x = eval(n.a);
            const long y = eval(n.b);
            auto it = g_.find({x, y});
            if (it == g_.end()) {
                throw Need{3, x, y};
            }
            return it->second;
        }
        case Node::ITE:
            return eval(n.a) ? eval(n.b) : eval(n.c);
        }
        return 0;
    }

    std::vector<long> candidates() const {
        std::set<long> used;
        if (numerals_) {
            used = {0, 1, 2};
        }
        for (long v : consts_) {
            if (v != UNSET) {
                used.insert(v);
            }
        }
        for (const auto& e : f_) {
            used.insert(e.first);
            used.insert(e.second);
        }
        for (const auto& e : g_) {
            used.insert(e.first.first);
            used.insert(e.first.second);
            used.insert(e.second);
        }
        std::vector<long> out(used.begin(), used.end());
        out.push_back(used.empty() ? 100 : *used.rbegin() + 1);
        return out;
    }

    bool search() {
        try {
            for (int r : roots_) {
                if (!eval(r)) {
                    return false;
                }
            }
            return true;
        } catch (const Need& need) {
            if (need.kind == 0) {
                for (int v = 0; v < 2; ++v) {
                    bools_[need.a] = v;
                    if (search()) {
                        return true;
                    }
                }
                bools_[need.a] = -1;
                return false;
            }
            for (long v : candidates()) {
                if (need.kind == 1) {
                    consts_[need.a] = v;
                } else if (need.kind == 2) {
                    f_[need.a] = v;
                } else {
                    g_[{need.a, need.b}] = v;
                }
                if (search()) {
                    return true;
                }
            }
            if (need.kind == 1) {
                consts_[need.a] = UNSET;
            } else if (need.kind == 2) {
                f_.erase(need.a);
            } else {
                g_.erase({need.a, need.b});
            }
            return false;
        }
    }

    const Problem& p_;
    bool numerals_;
    std::vector<int> roots_;
    std::vector<int> bools_;
    std::vector<long> consts_;
    std::map<long, long> f_;
    std::map<std::pair<long, long>, long> g_;
};

// Evaluates the roots under the values a solver model gives every term of
// the problem: numerals by their number, other values (abstract ones) by
// their identity; the application values must form functions. Failures are
// reported through gtest; the result tells whether all held.
class ModelChecker {
public:
    ModelChecker(zent_env env, const Problem& p, TermBuilder& builder)
        : env_(env), p_(p), builder_(builder) {}

    bool check(const std::vector<int>& roots) {
        for (int r : roots) {
            if (value(r) != 1) {
                char* text = zent_term_repr(builder_.build(r));
                std::string values;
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
            consistent_ = false;
        } else if (zent_term_is_true(env_, v)) {
            out = 1;
        } else if (zent_term_is_false(env_, v)) {
            out = 0;
        } else if (zent_term_is_number(env_, v)) {
            mpq_t q;
            mpq_init(q);
            EXPECT_EQ(zent_term_to_number(env_, v, q), 0);
            out = mpz_get_si(mpq_numref(q));
            EXPECT_EQ(mpz_cmp_ui(mpq_denref(q), 1), 0) << "non-integral value";
            mpq_clear(q);
        } else {
            EXPECT_TRUE(zent_term_is_constant(env_, v)) << "value is not a value";
            char* name = zent_decl_get_name(zent_term_get_decl(v));
            EXPECT_EQ(name[0], '@') << name;
            // Abstract values are distinct from each other and from numerals.
            out = 1000 + static_cast<long>(zent_term_id(v));
            zent_free(name);
        }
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
            return n.a;
        case Node::NOT:
            return !value(n.a);
        case Node::AND:
            return value(n.a) && value(n.b);
        case Node::OR:
            return value(n.a) || value(n.b);
        case Node::IFF:
        case Node::EQ:
            return value(n.a) == value(n.b);
        case Node::F:
            return table(f_, {value(n.a), 0}, model_value(i));
        case Node::G:
            return table(f2_, {value(n.a), value(n.b)}, model_value(i));
        case Node::ITE:
            return value(n.a) ? value(n.b) : value(n.c);
        }
        return 0;
    }

private:
    long table(std::map<std::pair<long, long>, long>& t, std::pair<long, long> key, long v) {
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
    std::map<std::pair<long, long>, long> f_;
    std::map<std::pair<long, long>, long> f2_;
    bool consistent_ = true;
};

} // namespace flatapi_testing

#endif
