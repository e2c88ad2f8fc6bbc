// The checker of exported proofs over their records: every "res-chain" is
// replayed from its children, every "clause-hyp" leaf must be an input
// clause or, for the clauses the conversion makes, follow from the
// assertions, every "theory-lemma" clause must be valid, and the root, the
// record with the largest id, derives the empty clause.
#ifndef TESTS_ZENTROV_API_PROOF_RECORDS_H
#define TESTS_ZENTROV_API_PROOF_RECORDS_H

#include "zentrov/api/zentrov.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace proofrecords {

// A literal: the atom's handle and its sign.
using Literal = std::pair<void*, bool>;
using Clause = std::set<Literal>;

// check() replays the proof from the root down. derive() computes the clause of each record by
// recursion, leaves() gathers literals from leaf records, and solve() settles by a separate solver
// run what can't be read off the records. The helpers share memo_, rules_, fault_ and max_id_, of
// which check() resets only max_id_. A record found in memo_ is not noted again, so use a new
// checker for each root.
class RecordChecker {
public:
    RecordChecker(zent_env env, std::vector<zent_term> assertions, std::set<Clause> inputs)
        : env_(env), assertions_(std::move(assertions)), inputs_(std::move(inputs)) {}

    // Empty when the proof checks; the first fault otherwise.
    std::string check(zent_proof root) {
        max_id_ = 0;
        Clause c;
        if (!derive(root, c)) {
            return fault_;
        }
        if (!c.empty()) {
            return "the root derives a clause of " + std::to_string(c.size()) + " literals";
        }
        // max_id_ is collected while derive() walks the records, so this comparison has to come
        // after the replay.
        if (zent_proof_id(root) != max_id_) {
            return "the root is not the record with the largest id";
        }
        return "";
    }

    const std::map<std::string, int>& rules() const { return rules_; }

private:
    // The sign is true for a negated atom: not p becomes {p, true} and p becomes {p, false}.
    // Callers that pass input clauses must build their literals in this same form, since derive()
    // looks the clauses up by equality.
    Literal literal(zent_term t) {
        if (zent_term_is_not(env_, t) == 1) {
            return {zent_term_get_arg(t, 0).repr, true};
        }
        return {t.repr, false};
    }
    zent_term term_of(const Literal& l) {
        zent_term t;
        t.repr = l.first;
        return l.second ? zent_make_not(env_, t) : t;
    }
    // Starting from false makes the empty clause come out as false, so its negation is true and
    // adds nothing to a solver query.
    zent_term disjunction(const Clause& c) {
        zent_term d = zent_make_false(env_);
        for (const Literal& l : c) {
            d = zent_make_or(env_, d, term_of(l));
        }
        return d;
    }
    // The query runs in an environment of its own, so the assertions and the proof held by env_
    // stay as they are. It shares terms with env_, which is why the formulas can be asserted there
    // directly.
    zent_result solve(const std::vector<zent_term>& formulas) {
        zent_config cfg = zent_create_config();
        zent_env fresh = zent_create_shared_env(cfg, env_);
        zent_destroy_config(cfg);
        for (zent_term f : formulas) {
            zent_assert_formula(fresh, f);
        }
        const zent_result r = zent_solve(fresh);
        zent_destroy_env(fresh);
        return r;
    }
    // The literal leaves of a hypothesis or lemma; false on a rule child
    // anywhere but last.
    bool leaves(zent_proof p, Clause& out, bool lemma) {
        // For a lemma with children a, b and a rule record, out becomes {a, b}, and the rule is
        // counted by name and walked for its ids. With lemma false a rule child is a fault in the
        // last place too.
        const size_t n = zent_proof_get_arity(p);
        for (size_t i = 0; i < n; ++i) {
            zent_proof c = zent_proof_get_child(p, i);
            note(c);
            if (zent_proof_is_term(c)) {
                out.insert(literal(zent_proof_get_term(c)));
            } else if (!lemma || i + 1 != n) {
                fault_ = "a rule record among the literals of a leaf";
                return false;
            } else {
                ++rules_[zent_proof_get_name(c)];
                note_all(c);
            }
        }
        return true;
    }
    void note(zent_proof p) { max_id_ = std::max<size_t>(max_id_, zent_proof_id(p)); }
    // Walks the inner proof of a lemma for ids and rule names only; its steps are not replayed,
    // because derive() judges the lemma's clause with solve(). Names are counted for the children,
    // so the caller counts the name of p itself.
    void note_all(zent_proof p) {
        note(p);
        for (size_t i = 0; i < zent_proof_get_arity(p); ++i) {
            zent_proof c = zent_proof_get_child(p, i);
            if (!zent_proof_is_term(c) && zent_proof_get_name(c)) {
                ++rules_[zent_proof_get_name(c)];
            }
            note_all(c);
        }
    }

    bool derive(zent_proof p, Clause& out) {
        // A record used as a premise by several chains is replayed and counted once. The caller
        // gets a copy, which a chain may then change without touching the remembered clause.
        auto known = memo_.find(p);
        if (known != memo_.end()) {
            out = known->second;
            return true;
        }
        note(p);
        // This test must come before the name is read: a term leaf has a null name, from which no
        // std::string can be built.
        if (zent_proof_is_term(p)) {
            fault_ = "a term where a proof is expected";
            return false;
        }
        const std::string name = zent_proof_get_name(p);
        if (name == "clause-hyp") {
            if (!leaves(p, out, false)) {
                return false;
            }
            // Clauses are sets, so the order of literals and repeated ones don't matter here. A
            // match counts under "input clause" and, at the end, under "clause-hyp" as well.
            if (inputs_.count(out)) {
                ++rules_["input clause"];
            } else {
                // A clause of the conversion: a definition of a subformula,
                // or the unit clause of an assertion.
                std::vector<zent_term> f = assertions_;
                // The assertions imply the clause exactly when they are unsatisfiable together
                // with its negation.
                f.push_back(zent_make_not(env_, disjunction(out)));
                if (solve(f) != ZENT_UNSAT) {
                    fault_ = "a hypothesis that is no input clause";
                    return false;
                }
            }
        } else if (name == "theory-lemma") {
            if (!leaves(p, out, true)) {
                return false;
            }
            if (solve({zent_make_not(env_, disjunction(out))}) != ZENT_UNSAT) {
                fault_ = "a theory lemma that is not valid";
                return false;
            }
        } else if (name == "res-chain") {
            // A chain holds a first clause followed by pairs of pivot and premise, hence an odd
            // arity: with 5 children, the clauses are 0, 2 and 4 and the pivots 1 and 3. An even
            // arity, zero included, is refused before a child is fetched.
            const size_t n = zent_proof_get_arity(p);
            if (n % 2 != 1 || !derive(zent_proof_get_child(p, 0), out)) {
                // A failure deeper in the proof has set fault_ already; keeping it reports the
                // innermost cause.
                if (fault_.empty()) {
                    fault_ = "a chain of even arity";
                }
                return false;
            }
            for (size_t i = 1; i < n; i += 2) {
                zent_proof pivot = zent_proof_get_child(p, i);
                note(pivot);
                Clause premise;
                if (!zent_proof_is_term(pivot) ||
                    !derive(zent_proof_get_child(p, i + 1), premise)) {
                    if (fault_.empty()) {
                        fault_ = "a chain step without a pivot term";
                    }
                    return false;
                }
                const Literal pos = literal(zent_proof_get_term(pivot));
                const Literal neg{pos.first, !pos.second};
                // With out {not p, q}, premise {p, r} and pivot p, forward holds: not p leaves
                // out, p leaves the premise, and the union is {q, r}. If the two clauses hold the
                // pivot the other way round, or the pivot term is itself not p, the backward case
                // covers it.
                const bool forward = out.count(neg) && premise.count(pos);
                const bool backward = out.count(pos) && premise.count(neg);
                if (!forward && !backward) {
                    fault_ = "a resolution step whose pivot is not in both clauses";
                    return false;
                }
                out.erase(forward ? neg : pos);
                premise.erase(forward ? pos : neg);
                out.insert(premise.begin(), premise.end());
            }
        } else {
            fault_ = "an unexpected rule " + name;
            return false;
        }
        ++rules_[name];
        memo_[p] = out;
        return true;
    }

    zent_env env_;
    std::vector<zent_term> assertions_;
    std::set<Clause> inputs_;
    std::map<zent_proof, Clause> memo_;
    std::map<std::string, int> rules_;
    std::string fault_;
    size_t max_id_ = 0;
};

} // namespace proofrecords

#endif
