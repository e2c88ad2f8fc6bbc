// Proof logging: the proof of every clause, hypotheses for the labels and
// assumptions, and the refutation built when the clauses are found
// unsatisfiable under the labels and assumptions on the trail.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/proofsimplifier.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_var;
using proof::Proof;

// Takes over the caller's reference to p and unrefs a different proof stored earlier under the
// same id. Storing the proof already held leaves its count alone, because the map still relies on
// that reference.
void DpllSolver::store_proof(const Clause* c, Proof* p) {
    Proof*& entry = proofs_[c->id()];
    if (entry && entry != p) {
        entry->unref();
    }
    entry = p;
}

// The pointer is lent: a caller that keeps the proof raises ref_count itself, as the conflict walk
// below does. Null means that no proof is stored under the clause's id.
Proof* DpllSolver::get_proof_of(const Clause* c) const {
    auto it = proofs_.find(c->id());
    return it == proofs_.end() ? nullptr : it->second;
}

void DpllSolver::delete_proof(const Clause* c) {
    auto it = proofs_.find(c->id());
    if (it == proofs_.end()) {
        return;
    }
    Proof* p = it->second;
    // The entry goes before unref, so the map does not point to a proof that unref may have
    // destroyed.
    proofs_.erase(c->id());
    if (p) {
        p->unref();
    }
}

void DpllSolver::store_hyp_proof(Clause* c) {
    // The node keeps pointing to the clause, which print_proof and check_unsat_proof read later,
    // so a reference is taken for it.
    c->acquire();
    store_proof(c, new dpll::proof::ClauseHyp(c));
}

// Gives a decided literal the unit clause {p} as its reason, so that the conflict walk finds a
// premise to resolve p with. The walk's end resets the reason to null; left in place, it would
// make the decision look implied.
void DpllSolver::create_assumption_proof(Lit p) {
    Clause* c = new_clause(std::vector<Lit>{p}, false, false);
    proof_only_clauses_.push_back(c);
    store_hyp_proof(c);
    reason_[lit_var(p)] = c;
}

// Resolves the false clause c backwards along the trail until no marked variable is left. Example:
// the trail is 1, 2, where 1 is a label and 2 has the reason (2 ~1). The conflict (~1 ~2) resolved
// on 2 leaves ~1, and resolving on 1 with the label's hypothesis leaves the empty clause.
void DpllSolver::build_toplevel_conflict_proof(Clause* c) {
    if (!proof_logging_ && !config_->store_tlemmas) {
        return;
    }
    // The labels decided on the trail enter as hypotheses for the time of
    // the walk.
    std::vector<Lit> hypothesised;
    if (proof_logging_) {
        for (Lit label : bt_labels_) {
            if (!reason_[lit_var(label)]) {
                create_assumption_proof(label);
                hypothesised.push_back(label);
            }
        }
    }

    // Without proof logging the walk only explains the lazily implied
    // literals that the conflict depends on.
    dpll::proof::BooleanResolutionChain* chain = nullptr;
    // Marks the variables of the current resolvent that still have to be visited. A variable met
    // in several reasons is marked once and so resolved once.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(num_vars()), 0);
    int pivot_var = -1;
    int i = static_cast<int>(trail_.size()) - 1;
    for (;;) {
        if (c) {
            Clause& cl = *c;
            if (pivot_var == -1) {
                if (proof_logging_) {
                    Proof* first = get_proof_of(c);
                    if (first) {
                        ++first->ref_count;
                    }
                    chain = new dpll::proof::BooleanResolutionChain(first);
                }
                for (std::uint32_t k = 0; k < cl.size(); ++k) {
                    seen[lit_var(cl[k])] = 1;
                }
            } else {
                // propagate() does not reorder a binary clause that implies its blocker, so the
                // implied literal may stand second. The loop below skips position 0 as the pivot
                // and would otherwise mark the pivot and lose the other literal.
                if (cl.size() == 2 && lit_var(cl[0]) != pivot_var) {
                    std::swap(cl[0], cl[1]);
                }
                for (std::uint32_t k = 1; k < cl.size(); ++k) {
                    seen[lit_var(cl[k])] = 1;
                }
            }
        }
        // The latest marked literal comes first, since its reason mentions variables assigned
        // before it; going the other way could bring back a variable already resolved.
        int j = i;
        while (j >= 0 && seen[lit_var(trail_[j])] == 0) {
            --j;
        }
        if (j < 0) {
            break;
        }
        const Lit d = trail_[j];
        i = j - 1;
        seen[lit_var(d)] = 0;
        Clause* r = reason_[lit_var(d)];
        // The placeholder is replaced by the real clause, so a later look at this reason finds it
        // without asking the theory again.
        if (r == lazy_reason_) {
            r = get_theory_reason(d, true);
            reason_[lit_var(d)] = r;
        }
        // A decision without a reason adds no step, so its negation stays in the final clause.
        // This is how assumptions show up in the root, and why check_unsat_proof() can be given
        // the literals to expect.
        if (r && chain) {
            Proof* premise = get_proof_of(r);
            if (premise) {
                ++premise->ref_count;
            }
            chain->add_to_chain(d, premise);
        }
        pivot_var = lit_var(d);
        c = r;
        if (i < 0) {
            break;
        }
    }

    if (proof_logging_) {
        if (unsat_proof_) {
            unsat_proof_->unref();
        }
        unsat_proof_simplified_ = false;
        unsat_proof_ = chain;
        // Reverse order matches pop_back(), which takes the clause pushed last. The reason is
        // cleared before release(), so no reason points to a clause that may be gone.
        for (auto it = hypothesised.rbegin(); it != hypothesised.rend(); ++it) {
            const int v = lit_var(*it);
            Clause* hyp = reason_[v];
            proof_only_clauses_.pop_back();
            reason_[v] = nullptr;
            delete_proof(hyp);
            hyp->release();
        }
    }
}

// For an assumption p that the trail makes false: the unit clause {p} is then a conflict clause
// and goes through the same walk. With logging it stays in proof_only_clauses_ as a hypothesis;
// otherwise it is released after the walk.
void DpllSolver::build_toplevel_conflict_proof(Lit p) {
    Clause* unit = new_clause(std::vector<Lit>{p}, false, false);
    if (proof_logging_) {
        proof_only_clauses_.push_back(unit);
        store_hyp_proof(unit);
        build_toplevel_conflict_proof(unit);
    } else {
        build_toplevel_conflict_proof(unit);
        unit->release();
    }
}

Proof* DpllSolver::get_unsat_proof() {
    if (unsat_proof_ && config_->proof_simplification && !unsat_proof_simplified_) {
        // A failure keeps the old proof, not marked as simplified.
        proof::ProofSimplifier simplifier;
        Proof* simplified = simplifier.simplify(unsat_proof_);
        unsat_proof_->unref();
        unsat_proof_ = simplified;
        unsat_proof_simplified_ = true;
    }
    return unsat_proof_;
}

namespace {

// The nodes of a proof, every premise before its users, each once.
std::vector<Proof*> post_order(Proof* root) {
    std::vector<Proof*> order;
    std::unordered_set<Proof*> done;
    std::vector<std::pair<Proof*, bool>> stack{{root, false}};
    while (!stack.empty()) {
        auto [p, expanded] = stack.back();
        stack.pop_back();
        if (done.count(p)) {
            continue;
        }
        auto chain = dynamic_cast<dpll::proof::BooleanResolutionChain*>(p);
        if (expanded || !chain) {
            done.insert(p);
            order.push_back(p);
            continue;
        }
        stack.emplace_back(p, true);
        for (auto it = chain->steps.rbegin(); it != chain->steps.rend(); ++it) {
            if (it->premise) {
                stack.emplace_back(it->premise, false);
            }
        }
        if (chain->first) {
            stack.emplace_back(chain->first, false);
        }
    }
    return order;
}

const Clause* leaf_clause(const Proof* p) {
    if (auto h = dynamic_cast<const dpll::proof::ClauseHyp*>(p)) {
        return h->hyp_clause;
    }
    if (auto l = dynamic_cast<const dpll::proof::TheoryLemma*>(p)) {
        return l->lemma_clause;
    }
    return nullptr;
}

void write_lit(std::ostream& out, Lit l) {
    out << (dpll::lit_sign(l) ? "~" : "") << lit_var(l);
}

void write_lits(std::ostream& out, const std::vector<Lit>& lits) {
    if (lits.empty()) {
        out << "<empty>";
    }
    for (Lit l : lits) {
        write_lit(out, l);
        out << " ";
    }
}

} // namespace

std::ostream& DpllSolver::print_proof(std::ostream& out) {
    if (!unsat_proof_) {
        out << "ERROR, NO UNSAT PROOF!" << std::endl;
        return out;
    }
    // One line per node, premises first: "#id HYP:", "#id TLEMMA:" with the
    // clause, "#id RES: #first" with "[pivot] #premise" per step.
    std::unordered_map<const Proof*, std::size_t> ids;
    for (Proof* p : post_order(unsat_proof_)) {
        // Numbers start at 1, which leaves 0 to stand for a null premise. The size is read before
        // the entry is inserted, and premises come first, so their numbers exist when a chain is
        // printed.
        const std::size_t id = ids.size() + 1;
        ids[p] = id;
        out << "#" << id << " ";
        if (auto chain = dynamic_cast<dpll::proof::BooleanResolutionChain*>(p)) {
            out << "RES: #" << (chain->first ? ids[chain->first] : 0);
            for (const auto& step : chain->steps) {
                out << " [";
                write_lit(out, step.pivot);
                out << "] #" << (step.premise ? ids[step.premise] : 0);
            }
        } else if (const Clause* c = leaf_clause(p)) {
            out << (dynamic_cast<dpll::proof::ClauseHyp*>(p) ? "HYP: " : "TLEMMA: ");
            for (std::uint32_t i = 0; i < c->size(); ++i) {
                write_lit(out, (*c)[i]);
                out << " ";
            }
        } else {
            out << "PROOF";
        }
        out << "\n";
    }
    out.flush();
    return out;
}

// Replays the proof without the solver's state and compares the root with lits; a null lits
// expects the empty clause. A mismatch or a broken step prints an error and returns false.
bool DpllSolver::check_unsat_proof(Proof* proof, std::vector<Lit>* lits) {
    // Every node's clause, recomputed from the leaves, sorted.
    std::unordered_map<const Proof*, std::vector<Lit>> clauses;
    std::vector<Lit> expected;
    if (lits) {
        expected = *lits;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    }
    auto fail = [&](const std::vector<Lit>* got) {
        std::cout << "ERROR, expected: ";
        write_lits(std::cout, expected);
        std::cout << ", GOT: ";
        if (got) {
            write_lits(std::cout, *got);
        }
        std::cout << std::endl;
        return false;
    };
    if (!proof) {
        return fail(nullptr);
    }
    for (Proof* p : post_order(proof)) {
        std::vector<Lit> c;
        if (auto chain = dynamic_cast<dpll::proof::BooleanResolutionChain*>(p)) {
            if (!chain->first) {
                return fail(nullptr);
            }
            c = clauses[chain->first];
            for (const auto& step : chain->steps) {
                const Lit l = step.pivot;
                if (!step.premise) {
                    return fail(nullptr);
                }
                const std::vector<Lit>& q = clauses[step.premise];
                auto has = [](const std::vector<Lit>& v, Lit x) {
                    return std::binary_search(v.begin(), v.end(), x);
                };
                // The pivot must occur negated in the running clause and plain in the premise, and
                // neither may hold both signs. Example: {~1, ~2} with pivot 2 and premise {~1, 2}
                // gives {~1}, the duplicate being removed below.
                if (!has(c, dpll::lit_neg(l)) || has(c, l) || !has(q, l) ||
                    has(q, dpll::lit_neg(l))) {
                    return fail(nullptr);
                }
                std::vector<Lit> r;
                for (Lit x : c) {
                    if (x != dpll::lit_neg(l)) {
                        r.push_back(x);
                    }
                }
                for (Lit x : q) {
                    if (x != l) {
                        r.push_back(x);
                    }
                }
                std::sort(r.begin(), r.end());
                r.erase(std::unique(r.begin(), r.end()), r.end());
                c.swap(r);
            }
        } else if (const Clause* leaf = leaf_clause(p)) {
            // Sorting works on a copy, because the order of literals inside the clause itself
            // carries the watches and the implied literal.
            c.assign(leaf->lits(), leaf->lits() + leaf->size());
            std::sort(c.begin(), c.end());
            c.erase(std::unique(c.begin(), c.end()), c.end());
        } else {
            return fail(nullptr);
        }
        clauses[p] = std::move(c);
    }
    const std::vector<Lit>& root = clauses[proof];
    // The sets must be equal: a root with fewer literals than expected fails too.
    if (root != expected) {
        return fail(&root);
    }
    return true;
}

} // namespace zent
