// Exact-rational oracles of the linear-arithmetic tests: feasibility of
// linear constraints by Fourier-Motzkin elimination (strict bounds tracked,
// a disequality split into its two strict sides) and the evaluation of
// Farkas proofs.
#ifndef TESTS_ZENTROV_THEORY_LA_LA_ORACLE_H
#define TESTS_ZENTROV_THEORY_LA_LA_ORACLE_H

#include "zentrov/theory/la/laproof.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/utils/qnumber.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace laoracle {

using zent::QNumber;
using zent::la::LinearTerm;

// sum op k over variable ids.
struct Constraint {
    std::map<int, QNumber> sum;
    int op;
    QNumber k;
};

// Coefficients are assigned, not summed, so a variable listed twice in the equation would keep
// only its last one.
inline Constraint from_linear(const LinearTerm& lt) {
    Constraint c;
    for (const auto& e : lt.equation) {
        c.sum[e.var] = e.coeff;
    }
    c.op = lt.op;
    c.k = lt.constant;
    return c;
}

// Works on its own copy and changes only the operator: the opposite of sum <= k is sum > k, with
// the same sum and bound.
inline Constraint negation(Constraint c) {
    c.op = LinearTerm::invert_op(c.op);
    return c;
}

// sum a*x <= k, or < k when strict.
struct Ineq {
    // An empty map stands for the constant statement 0 <= k (0 < k when strict). The elimination
    // tests for that, so zero coefficients must not be stored.
    std::map<int, QNumber> a;
    QNumber k;
    bool strict;
};

// The factor must not be zero. A negative one is how add_ineqs writes sum >= k in this form: -sum
// <= -k.
inline Ineq scaled(const Ineq& in, const QNumber& f) {
    Ineq out{{}, in.k * f, in.strict};
    for (const auto& e : in.a) {
        out.a[e.first] = e.second * f;
    }
    return out;
}

// The map is ordered by variable id, so equal inequalities give equal keys. Strictness is part of
// the key, so x < 2 and x <= 2 are both kept.
inline std::string key_of(const Ineq& in) {
    std::string s;
    for (const auto& e : in.a) {
        s += std::to_string(e.first) + ":" + e.second.to_str() + " ";
    }
    return s + "|" + in.k.to_str() + (in.strict ? "<" : "<=");
}

// Fourier-Motzkin over exact rationals.
inline bool fm_feasible(std::vector<Ineq> cs) {
    // Each round eliminates one variable and its combinations mention only the others, so the loop
    // ends. Over the rationals the step neither loses nor adds solutions.
    while (true) {
        std::vector<Ineq> rest;
        // 0 means that no variable was found, so variable ids must not be 0.
        int var = 0;
        for (const Ineq& c : cs) {
            if (c.a.empty()) {
                int s = zent::sgn(c.k);
                // Without variables, 0 <= k fails for a negative k, and 0 < k fails for k = 0 too.
                if (s < 0 || (s == 0 && c.strict)) {
                    return false;
                }
            } else if (var == 0) {
                var = c.a.begin()->first;
            }
        }
        if (var == 0) {
            return true;
        }
        std::vector<Ineq> pos, neg;
        for (const Ineq& c : cs) {
            auto it = c.a.find(var);
            if (c.a.empty()) {
                continue;
            }
            if (it == c.a.end()) {
                rest.push_back(c);
            } else if (zent::sgn(it->second) > 0) {
                // Scaled to coefficient 1 here and to -1 in neg, so that adding one of each
                // cancels var. From x <= 1 and -x <= -2 comes 0 <= -1, which the next round
                // rejects.
                pos.push_back(scaled(c, it->second.inv()));
            } else {
                neg.push_back(scaled(c, it->second.neg().inv()));
            }
        }
        // When pos or neg is empty, nothing is added and the other side is dropped: var is then
        // free to move far enough in one direction.
        for (const Ineq& p : pos) {
            for (const Ineq& n : neg) {
                Ineq sum{{}, p.k + n.k, p.strict || n.strict};
                for (const Ineq* side : {&p, &n}) {
                    for (const auto& e : side->a) {
                        if (e.first == var) {
                            continue;
                        }
                        QNumber& slot = sum.a[e.first];
                        slot += e.second;
                        // Cancelled variables must leave the map, or a constant inequality would
                        // not be seen as empty.
                        if (zent::sgn(slot) == 0) {
                            sum.a.erase(e.first);
                        }
                    }
                }
                rest.push_back(sum);
            }
        }
        // Normalised by the first coefficient and deduplicated.
        std::map<std::string, Ineq> unique;
        for (const Ineq& c : rest) {
            // Division by the absolute value keeps the direction: 2x <= 4 and x <= 2 both become x
            // <= 2 and only one survives. This curbs the growth from pairing. A constant
            // inequality has no coefficient to divide by.
            Ineq n = c.a.empty() ? c : scaled(c, zent::abs(c.a.begin()->second).inv());
            unique.emplace(key_of(n), n);
        }
        cs.clear();
        for (auto& e : unique) {
            cs.push_back(e.second);
        }
    }
}

// An equality gives both directions. NE adds nothing here, since it is no conjunction of
// inequalities; feasible_from replaces it by LT or GT first.
inline void add_ineqs(const Constraint& c, std::vector<Ineq>& out) {
    Ineq le{c.sum, c.k, false};
    Ineq ge = scaled(le, QNumber(-1L));
    switch (c.op) {
    case LinearTerm::LT:
        le.strict = true;
        out.push_back(le);
        break;
    case LinearTerm::LE:
        out.push_back(le);
        break;
    case LinearTerm::EQ:
        out.push_back(le);
        out.push_back(ge);
        break;
    case LinearTerm::GE:
        out.push_back(ge);
        break;
    case LinearTerm::GT:
        ge.strict = true;
        out.push_back(ge);
        break;
    default:
        break;
    }
}

inline bool feasible_from(const std::vector<Constraint>& cs, std::size_t i,
                          std::vector<Ineq>& acc) {
    if (i == cs.size()) {
        return fm_feasible(acc);
    }
    if (cs[i].op != LinearTerm::NE) {
        std::size_t n = acc.size();
        add_ineqs(cs[i], acc);
        bool ok = feasible_from(cs, i + 1, acc);
        // Back to the length at entry, so that the caller's next case does not see this branch's
        // inequalities.
        acc.resize(n);
        return ok;
    }
    // sum != k holds exactly when sum < k or sum > k, so one feasible side is enough. Each
    // disequality can double the number of eliminations.
    for (int side : {LinearTerm::LT, LinearTerm::GT}) {
        Constraint half = cs[i];
        half.op = side;
        std::size_t n = acc.size();
        add_ineqs(half, acc);
        bool ok = feasible_from(cs, i + 1, acc);
        acc.resize(n);
        if (ok) {
            return true;
        }
    }
    return false;
}

inline bool feasible(const std::vector<Constraint>& cs) {
    std::vector<Ineq> acc;
    return feasible_from(cs, 0, acc);
}

// Whether c holds for the values.
inline bool holds(const Constraint& c, const std::map<int, QNumber>& values) {
    QNumber s;
    for (const auto& e : c.sum) {
        // A variable without a value counts as 0.
        auto it = values.find(e.first);
        if (it != values.end()) {
            s += e.second * it->second;
        }
    }
    int d = zent::cmp(s, c.k);
    switch (c.op) {
    case LinearTerm::LT:
        return d < 0;
    case LinearTerm::LE:
        return d <= 0;
    case LinearTerm::EQ:
        return d == 0;
    case LinearTerm::NE:
        return d != 0;
    case LinearTerm::GE:
        return d >= 0;
    case LinearTerm::GT:
        return d > 0;
    }
    return false;
}

// E >= 0 as sum a*x + k + eps*epsilon >= 0; eps < 0 marks a strict bound.
struct Form {
    std::map<int, QNumber> a;
    QNumber k;
    QNumber eps;
    bool refuted = false; // a case split whose both cases are contradictions
};

// The side matters only for EQ and NE: -1 takes k - sum, any other value sum - k. So x <= 1 gives
// 1 - x >= 0, and x > 2 gives x - 2 - epsilon >= 0.
inline Form hyp_form(const Constraint& c, int side) {
    bool k_minus_s = c.op == LinearTerm::LT || c.op == LinearTerm::LE ||
                     ((c.op == LinearTerm::EQ || c.op == LinearTerm::NE) && side == -1);
    Form f;
    for (const auto& e : c.sum) {
        f.a[e.first] = k_minus_s ? e.second.neg() : e.second;
    }
    f.k = k_minus_s ? c.k : c.k.neg();
    if (c.op == LinearTerm::LT || c.op == LinearTerm::GT || c.op == LinearTerm::NE) {
        f.eps = QNumber(-1L);
    }
    return f;
}

// For q >= 0 the result still follows from both forms; eval_proof checks the sign of the
// coefficients it passes.
inline void add_scaled(Form& to, const Form& f, const QNumber& q) {
    for (const auto& e : f.a) {
        QNumber& slot = to.a[e.first];
        slot += e.second * q;
        if (zent::sgn(slot) == 0) {
            to.a.erase(e.first);
        }
    }
    to.k += f.k * q;
    to.eps += f.eps * q;
}

inline bool contradiction(const Form& f) {
    if (f.refuted) {
        return true;
    }
    if (!f.a.empty()) {
        return false;
    }
    int s = zent::sgn(f.k);
    // With no variables left, k + eps*epsilon >= 0 must fail for a tiny positive epsilon. x <= 1
    // and x > 1 add up to -epsilon: k is 0, and only the strict part refutes it.
    return s < 0 || (s == 0 && zent::sgn(f.eps) < 0);
}

// Sums the proof; constraints are looked up by id. Coefficients must not be
// negative. Fails the test on nodes it does not know.
template <class Lookup> Form eval_proof(const zent::proof::Proof* p, const Lookup& constraint) {
    using namespace zent::la;
    if (auto h = dynamic_cast<const LaHyp*>(p)) {
        return hyp_form(constraint(h->constraint_id), h->side);
    }
    if (auto c = dynamic_cast<const LaComb*>(p)) {
        Form f;
        EXPECT_GE(zent::sgn(c->get_first_coeff()), 0);
        EXPECT_GE(zent::sgn(c->get_second_coeff()), 0);
        add_scaled(f, eval_proof(c->first, constraint), c->get_first_coeff());
        add_scaled(f, eval_proof(c->second, constraint), c->get_second_coeff());
        return f;
    }
    if (auto i = dynamic_cast<const LaCombImp*>(p)) {
        Form f = eval_proof(i->premise, constraint);
        // The premise implies the constraint if adding its negation gives a contradiction, so the
        // negation enters as one more hypothesis with factor 1.
        add_scaled(f, hyp_form(negation(constraint(i->implied_id)), i->side), QNumber(1L));
        return f;
    }
    if (auto n = dynamic_cast<const LaNeq*>(p)) {
        Form f;
        // The two cases are refuted separately and not summed, so the form carries only the flag.
        // The second case is not evaluated when the first fails.
        f.refuted = contradiction(eval_proof(n->first, constraint)) &&
                    contradiction(eval_proof(n->second, constraint));
        EXPECT_TRUE(f.refuted) << "a case of the disequality split is not refuted";
        return f;
    }
    ADD_FAILURE() << "unknown proof node";
    // An empty form reads 0 >= 0, which is no contradiction.
    return Form();
}

// The hypotheses' constraint ids of a proof.
inline void collect_hyps(const zent::proof::Proof* p, std::set<int>& out) {
    using namespace zent::la;
    if (auto h = dynamic_cast<const LaHyp*>(p)) {
        out.insert(h->constraint_id);
    } else if (auto c = dynamic_cast<const LaComb*>(p)) {
        collect_hyps(c->first, out);
        collect_hyps(c->second, out);
    } else if (auto i = dynamic_cast<const LaCombImp*>(p)) {
        // The implied constraint is a conclusion, not a hypothesis, so its id is not collected.
        collect_hyps(i->premise, out);
    } else if (auto n = dynamic_cast<const LaNeq*>(p)) {
        // The disequality that justifies the split is itself a hypothesis, even if no leaf names
        // it.
        out.insert(n->diseq_id);
        collect_hyps(n->first, out);
        collect_hyps(n->second, out);
    }
}

} // namespace laoracle

#endif
