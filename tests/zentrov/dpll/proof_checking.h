// A checker of the engine's refutations, independent of the engine: every
// resolution step is replayed on explicit literal sets, each on its pivot,
// and every leaf (an input clause or a theory lemma) must be one of the
// clauses the caller allows.
#ifndef TESTS_ZENTROV_DPLL_PROOF_CHECKING_H
#define TESTS_ZENTROV_DPLL_PROOF_CHECKING_H

#include "zentrov/proof/dpllproof.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dplltesting {

using LitSet = std::set<zent::dpll::Lit>;

inline LitSet lit_set(const std::vector<zent::dpll::Lit>& lits) {
    return LitSet(lits.begin(), lits.end());
}

class ProofChecker {
public:
    // The leaves a refutation may use: input clauses, hypotheses and lemmas.
    void allow(const LitSet& clause) { allowed_.insert(clause); }

    // The empty clause when the proof is a valid refutation; the first fault
    // otherwise.
    bool check_refutation(const zent::proof::Proof* root, std::string* fault) {
        LitSet derived;
        memo_.clear();
        fault_.clear();
        if (!root) {
            *fault = "no proof";
            return false;
        }
        if (!derive(root, derived)) {
            *fault = fault_;
            return false;
        }
        if (!derived.empty()) {
            *fault = "the root derives a non-empty clause of " + std::to_string(derived.size()) +
                     " literals";
            return false;
        }
        return true;
    }

    // Whether the proof derives exactly the clause.
    bool derives(const zent::proof::Proof* p, const LitSet& clause, std::string* fault) {
        LitSet derived;
        memo_.clear();
        fault_.clear();
        if (!p || !derive(p, derived)) {
            *fault = p ? fault_ : "no proof";
            return false;
        }
        if (derived != clause) {
            *fault = "derives a clause of " + std::to_string(derived.size()) + " literals";
            return false;
        }
        return true;
    }

    std::size_t steps_checked() const { return steps_; }
    std::size_t leaves_seen() const { return leaves_; }

private:
    bool derive(const zent::proof::Proof* p, LitSet& out) {
        auto cached = memo_.find(p);
        if (cached != memo_.end()) {
            out = cached->second;
            return true;
        }
        const zent::dpll::Clause* leaf = nullptr;
        if (auto hyp = dynamic_cast<const zent::dpll::proof::ClauseHyp*>(p)) {
            leaf = hyp->hyp_clause;
        } else if (auto lemma = dynamic_cast<const zent::dpll::proof::TheoryLemma*>(p)) {
            leaf = lemma->lemma_clause;
        }
        if (leaf) {
            out = LitSet(leaf->lits(), leaf->lits() + leaf->size());
            ++leaves_;
            if (allowed_.count(out) == 0) {
                std::ostringstream text;
                text << "a leaf that is no allowed clause: " << *leaf;
                fault_ = text.str();
                return false;
            }
        } else if (auto chain = dynamic_cast<const zent::dpll::proof::BooleanResolutionChain*>(p)) {
            if (!chain->first || !derive(chain->first, out)) {
                if (fault_.empty()) {
                    fault_ = "a chain without a first proof";
                }
                return false;
            }
            for (const auto& step : chain->steps) {
                LitSet premise;
                if (!step.premise || !derive(step.premise, premise)) {
                    if (fault_.empty()) {
                        fault_ = "a step without a premise";
                    }
                    return false;
                }
                const zent::dpll::Lit pivot = step.pivot;
                if (premise.count(pivot) == 0 || out.count(zent::dpll::lit_neg(pivot)) == 0) {
                    fault_ =
                        "a step whose pivot " + std::to_string(pivot) + " is not in both clauses";
                    return false;
                }
                out.erase(zent::dpll::lit_neg(pivot));
                premise.erase(pivot);
                out.insert(premise.begin(), premise.end());
                ++steps_;
            }
        } else {
            fault_ = "a node of an unexpected kind";
            return false;
        }
        memo_[p] = out;
        return true;
    }

    std::set<LitSet> allowed_;
    // The clauses of the nodes of the proof under check. A node of an earlier
    // proof may be gone and its address taken by a new node, so every check
    // starts afresh.
    std::map<const zent::proof::Proof*, LitSet> memo_;
    std::string fault_;
    std::size_t steps_ = 0;
    std::size_t leaves_ = 0;
};

} // namespace dplltesting

#endif
