// Proofs handed to users: the engine's refutation translated once into
// plain records that name a rule and list their children, with terms as
// leaves.
#ifndef ZENTROV_PROOF_PROOFMANAGER_H
#define ZENTROV_PROOF_PROOFMANAGER_H

#include "zentrov/clause/clause.h"
#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {

class DpllSolver;
class TermManager;
class TheoryManager;

// One immutable heap block: a term leaf holds the term's address with the
// lowest bit set; a rule record holds twice its arity, the rule name (not
// owned) and its children inline.
class ExternalProof {
public:
    std::uint64_t get_id() const { return id_; }
    bool is_term() const { return (tagged_ & 1) != 0; }
    const Term* get_term() const {
        return is_term() ? reinterpret_cast<const Term*>(tagged_ & ~std::uint64_t(1)) : nullptr;
    }
    const char* get_name() const { return is_term() ? nullptr : name_; }
    std::uint64_t get_arity() const { return is_term() ? 0 : tagged_ >> 1; }
    ExternalProof* get_child(std::uint64_t i) const {
        return i < get_arity() ? children()[i] : nullptr;
    }

private:
    friend class ProofManager;
    ExternalProof() = default;

    ExternalProof* const* children() const {
        return reinterpret_cast<ExternalProof* const*>(this + 1);
    }
    ExternalProof** children() { return reinterpret_cast<ExternalProof**>(this + 1); }

    std::uint64_t id_;
    std::uint64_t tagged_;
    const char* name_;
};

// Built over one refutation; owns every record it makes. The theory solvers
// build their records with the four public operations below `get`.
class ProofManager {
public:
    // Takes a reference on root, which must not be null.
    ProofManager(TermManager* mgr, DpllSolver* dpll, TheoryManager* theories, proof::Proof* root);
    ProofManager(const ProofManager&) = delete;
    ProofManager& operator=(const ProofManager&) = delete;
    ~ProofManager();

    // The root's record, built on the first call. Raises on a node that is
    // no hypothesis, chain or theory lemma.
    ExternalProof* get();

    ExternalProof* find_in_cache(proof::Proof* p) const;
    // Takes a reference on p.
    void store_in_cache(proof::Proof* p, ExternalProof* record);
    ExternalProof* new_ExternalProof(const char* name, std::uint64_t arity,
                                     ExternalProof* const* children);
    // One leaf per term.
    ExternalProof* get_term_proof(const Term* t);

    TermManager* get_term_manager() const { return mgr_; }

private:
    // The literal's atom, negated for a negative literal; null without atom.
    const Term* literal_term(int lit) const;
    const Term* atom_of(int var) const;
    void add_clause_leaves(const dpll::Clause* c, std::vector<ExternalProof*>& out);
    // A hypothesis or lemma all of whose literals have no atom, such as the
    // unit of a backtrack label: its record is an empty clause.
    bool is_atomless_leaf(const proof::Proof* p) const;

    TermManager* mgr_;
    DpllSolver* dpll_;
    TheoryManager* theories_;
    proof::Proof* root_;
    std::uint64_t next_id_;
    hsh::HashMap<proof::Proof*, ExternalProof*> proof_cache_;
    hsh::HashMap<const Term*, ExternalProof*> term_cache_;
    std::vector<ExternalProof*> records_;
};

} // namespace zent

#endif
