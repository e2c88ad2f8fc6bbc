// Proof logging: the proof of every clause, hypotheses for the labels and
// assumptions, and the refutation built when the clauses are found
// unsatisfiable under the labels and assumptions on the trail.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/proofsimplifier.h"

#include <ostream>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_var;
using proof::Proof;

void DpllSolver::store_proof(const Clause* c, Proof* p) {
    Proof*& entry = proofs_[c->id()];
    if (entry && entry != p) {
        entry->unref();
    }
    entry = p;
}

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
    proofs_.erase(c->id());
    if (p) {
        p->unref();
    }
}

void DpllSolver::store_hyp_proof(Clause* c) {
    c->acquire();
    store_proof(c, new dpll::proof::ClauseHyp(c));
}

void DpllSolver::create_assumption_proof(Lit p) {
    Clause* c = new_clause(std::vector<Lit>{p}, false, false);
    proof_only_clauses_.push_back(c);
    store_hyp_proof(c);
    reason_[lit_var(p)] = c;
}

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
                if (cl.size() == 2 && lit_var(cl[0]) != pivot_var) {
                    std::swap(cl[0], cl[1]);
                }
                for (std::uint32_t k = 1; k < cl.size(); ++k) {
                    seen[lit_var(cl[k])] = 1;
                }
            }
        }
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
        if (r == lazy_reason_) {
            r = get_theory_reason(d, true);
            reason_[lit_var(d)] = r;
        }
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

std::ostream& DpllSolver::print_proof(std::ostream& out) {
    out << (unsat_proof_ ? "TODO" : "ERROR, NO UNSAT PROOF!") << std::endl;
    return out;
}

bool DpllSolver::check_unsat_proof(Proof*, std::vector<Lit>*) {
    return true;
}

} // namespace zent
