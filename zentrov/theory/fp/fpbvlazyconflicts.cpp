// The lazy solver's conflicts, their proofs and export, and its statistics.
#include "zentrov/proof/proofmanager.h"
#include "zentrov/theory/fp/fpbvlazysolver.h"
#include "zentrov/theory/fp/fpintervalinterpolator.h"

#include <string>

namespace zent {
namespace fp {

// Turns a failed check of the private bit-vector solver into a conflict over the environment's
// literals, and serves its proof, export, interpolant and statistics. get_conflict builds the
// literals and, with proofs on, a proof held in conflict_proof_ until get_conflict_proof hands it
// over. The proof keeps interface equalities whole, while the reported conflict replaces them by
// their reasons where they can be explained.
FpBvProof::~FpBvProof() = default;

// Two atoms can share one encoding, so the trail literal recorded by the last replay goes first;
// encodings_ knows only one owner per encoding, which need not be on the trail.
TheoryLit FpBvLazySolver::to_environment(TheoryLit b) const {
    auto assumed = assumed_by_.find(b);
    if (assumed != assumed_by_.end()) {
        return assumed->second;
    }
    auto found = encodings_.find(b.get_term());
    if (found == encodings_.end()) {
        return b;
    }
    return TheoryLit(found->second.first, b.is_negated());
}

void FpBvLazySolver::get_conflict(std::vector<TheoryLit>& out) {
    if (conflict_proof_) {
        conflict_proof_->unref();
        conflict_proof_ = nullptr;
    }
    const bool proofs = proofs_on();
    // An equality that failed by itself is the whole conflict, so the private solver is not asked.
    if (conflict_eq_.held()) {
        dpll::proof::TheoryProof* p = nullptr;
        conflict_eq_.explain(out, proofs ? &p : nullptr);
        conflict_proof_ = p;
        return;
    }
    out.clear();
    conflict_scratch_.clear();
    private_->get_conflict(conflict_scratch_);
    FpBvProof* fp_proof = nullptr;
    if (proofs) {
        fp_proof = new FpBvProof();
        conflict_proof_ = fp_proof;
    }
    proof::TheoryCombinationChain* chain = nullptr;
    std::vector<TheoryLit> reasons;
    for (TheoryLit b : conflict_scratch_) {
        const TheoryLit m = to_environment(b);
        if (fp_proof) {
            fp_proof->lits.push_back(m);
        }
        // A literal that came back untranslated is not looked up as an interface equality.
        auto eq = m == b ? eq_table_.end() : eq_table_.find(m);
        if (eq == eq_table_.end()) {
            out.push_back(m);
            continue;
        }
        reasons.clear();
        dpll::proof::TheoryProof* p = nullptr;
        // Without an explanation the equality itself stays in the conflict, and a partial proof is
        // released.
        if (!eq->second->explain(reasons, proofs ? &p : nullptr)) {
            if (p) {
                p->unref();
            }
            out.push_back(m);
            continue;
        }
        out.insert(out.end(), reasons.begin(), reasons.end());
        if (proofs) {
            // The chain is made at the first explained equality; without one, the bare FpBvProof
            // remains the result.
            if (!chain) {
                chain =
                    new proof::TheoryCombinationChain(new dpll::proof::TheoryProof(this, fp_proof));
                conflict_proof_ = chain;
            }
            // The chain gets its own copy because cancel_until destroys the equality in the table.
            chain->add_to_chain(eq->second->new_copy(), p);
        }
    }
}

// The caller takes over the reference: a second call returns null until get_conflict builds
// another proof.
proof::Proof* FpBvLazySolver::get_conflict_proof() {
    proof::Proof* p = conflict_proof_;
    conflict_proof_ = nullptr;
    return p;
}

ExternalProof* FpBvLazySolver::get_external_proof(ProofManager* manager, proof::Proof* p) {
    const FpBvProof* conflict = dynamic_cast<const FpBvProof*>(p);
    if (!conflict) {
        return nullptr;
    }
    if (ExternalProof* cached = manager->find_in_cache(p)) {
        return cached;
    }
    std::vector<ExternalProof*> children;
    // Signs become terms: literals a and !b give the proofs of a and of not b as children.
    for (TheoryLit l : conflict->lits) {
        const Term* t = l.get_term();
        children.push_back(
            manager->get_term_proof(l.is_negated() ? term_manager_->make_not(t) : t));
    }
    ExternalProof* node =
        manager->new_ExternalProof("fp-conflict", children.size(), children.data());
    manager->store_in_cache(p, node);
    return node;
}

const Term* FpBvLazySolver::get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                                   proof::Proof* p) {
    FpBvProof* conflict = dynamic_cast<FpBvProof*>(p);
    if (!conflict) {
        throw error("FpBvLazySolver: not a proof of this solver");
    }
    // The mode is read once, at the first interpolant; mode 2 passes true for the parity flag,
    // mode 3 false.
    if (!interpolator_) {
        const int mode = config_->interpolation_mode;
        interpolator_ = std::make_unique<FpLazyBvInterpolator>(
            term_manager_, mode % 2 == 0, interpolation_algorithm_of_mode(mode));
    }
    return interpolator_->get_interpolant(classifier, conflict);
}

std::pair<proof::Proof*, proof::Proof*>
FpBvLazySolver::split_mixed_proof(itp::TheoryAtomClassifier*, proof::Proof*, itp::EqItpMap&) {
    throw error("FpBvLazySolver::split_mixed_proof unimplemented");
}

TheorySolver::Stats FpBvLazySolver::get_stats() const {
    // Counts complete checks only, since approximate ones return before the increment.
    Stats stats{{"fpbv calls", std::to_string(num_checks_)}};
    for (const auto& entry : private_->get_stats()) {
        stats.emplace_back("fpbv " + entry.first, entry.second);
    }
    return stats;
}

// Compares without to_environment, so lits must hold literals over encodings.
bool FpBvLazySolver::conflict_intersects(const hsh::HashSet<TheoryLit>& lits) {
    std::vector<TheoryLit> conflict;
    private_->get_conflict(conflict);
    for (TheoryLit l : conflict) {
        if (lits.find(l) != lits.end()) {
            return true;
        }
    }
    return false;
}

} // namespace fp
} // namespace zent
