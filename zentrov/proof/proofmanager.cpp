/*
 * Turns a refutation held as a graph of proof nodes into ExternalProof records owned by the
 * manager. The walk in get starts at root_ and keeps its own stack, so a deep proof costs no call
 * depth, and a node's record is built once those of its premises are in proof_cache_. Clause
 * literals become term leaves, and a theory lemma may gain one more child from the theory manager.
 * Records point at each other and at terms without owning them, so they are valid only while the
 * manager lives.
 */
#include "zentrov/proof/proofmanager.h"

#include "zentrov/clause/lit.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/exception.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zent {

using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;

ProofManager::ProofManager(TermManager* mgr, DpllSolver* dpll, TheoryManager* theories,
                           proof::Proof* root)
    : mgr_(mgr), dpll_(dpll), theories_(theories), root_(root), next_id_(1) {
    ++root_->ref_count;
}

ProofManager::~ProofManager() {
    // The cache holds a reference of its own on each node, apart from the one taken on root_ by
    // the constructor, so a cached root is released twice here.
    root_->unref();
    for (const auto& entry : proof_cache_) {
        entry.first->unref();
    }
    for (ExternalProof* r : records_) {
        // The blocks come from malloc, so they go back through free; a record has only plain
        // fields and needs no destructor call.
        std::free(r);
    }
}

ExternalProof* ProofManager::find_in_cache(proof::Proof* p) const {
    auto it = proof_cache_.find(p);
    return it == proof_cache_.end() ? nullptr : it->second;
}

void ProofManager::store_in_cache(proof::Proof* p, ExternalProof* record) {
    ++p->ref_count;
    auto it = proof_cache_.find(p);
    if (it != proof_cache_.end()) {
        // The node keeps the one reference of its first entry.
        p->unref();
        it->second = record;
        return;
    }
    proof_cache_[p] = record;
}

ExternalProof* ProofManager::new_ExternalProof(const char* name, std::uint64_t arity,
                                               ExternalProof* const* children) {
    // Growing the vector before the allocation means the later push_back cannot throw and leak the
    // block.
    records_.reserve(records_.size() + 1);
    void* block = std::malloc(sizeof(ExternalProof) + arity * sizeof(ExternalProof*));
    if (!block) {
        throw std::bad_alloc();
    }
    ExternalProof* r = new (block) ExternalProof();
    r->id_ = next_id_++;
    // Twice the arity leaves the lowest bit clear, which marks a rule record: arity 3 is stored as
    // 6 and read back as 6 >> 1.
    r->tagged_ = arity << 1;
    r->name_ = name;
    // An empty vector may supply a null children pointer, which memcpy must not get even for zero
    // bytes.
    if (arity > 0) {
        std::memcpy(r->children(), children, arity * sizeof(ExternalProof*));
    }
    records_.push_back(r);
    return r;
}

ExternalProof* ProofManager::get_term_proof(const Term* t) {
    auto it = term_cache_.find(t);
    if (it != term_cache_.end()) {
        return it->second;
    }
    records_.reserve(records_.size() + 1);
    void* block = std::malloc(sizeof(ExternalProof));
    if (!block) {
        throw std::bad_alloc();
    }
    ExternalProof* r = new (block) ExternalProof();
    r->id_ = next_id_++;
    // Needs terms at even addresses, because the lowest bit serves as the leaf mark and get_term
    // masks it off again.
    r->tagged_ = reinterpret_cast<std::uintptr_t>(t) | 1;
    r->name_ = nullptr;
    records_.push_back(r);
    term_cache_[t] = r;
    return r;
}

const Term* ProofManager::atom_of(int var) const {
    const std::vector<const Term*>& terms = dpll_->get_var_terms();
    return var >= 0 && static_cast<std::size_t>(var) < terms.size() ? terms[var] : nullptr;
}

const Term* ProofManager::literal_term(int lit) const {
    const Term* atom = atom_of(dpll::lit_var(lit));
    if (!atom) {
        return nullptr;
    }
    return dpll::lit_sign(lit) ? mgr_->make_not(atom) : atom;
}

void ProofManager::add_clause_leaves(const dpll::Clause* c, std::vector<ExternalProof*>& out) {
    if (!c) {
        return;
    }
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        if (const Term* t = literal_term((*c)[i])) {
            out.push_back(get_term_proof(t));
        }
    }
}

// A chain, or a leaf with a null clause, gives false; a clause with no literals gives true, since
// the loop finds no atom.
bool ProofManager::is_atomless_leaf(const proof::Proof* p) const {
    const dpll::Clause* c = nullptr;
    if (auto hyp = dynamic_cast<const ClauseHyp*>(p)) {
        c = hyp->hyp_clause;
    } else if (auto lemma = dynamic_cast<const TheoryLemma*>(p)) {
        c = lemma->lemma_clause;
    }
    if (!c) {
        return false;
    }
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        if (atom_of(dpll::lit_var((*c)[i]))) {
            return false;
        }
    }
    return true;
}

ExternalProof* ProofManager::get() {
    if (ExternalProof* done = find_in_cache(root_)) {
        return done;
    }
    std::vector<proof::Proof*> stack{root_};
    std::vector<ExternalProof*> children;
    while (!stack.empty()) {
        proof::Proof* p = stack.back();
        // A premise shared by several chains can be on the stack more than once; later copies find
        // the record and are dropped.
        if (find_in_cache(p)) {
            stack.pop_back();
            continue;
        }
        children.clear();
        if (auto hyp = dynamic_cast<ClauseHyp*>(p)) {
            stack.pop_back();
            add_clause_leaves(hyp->hyp_clause, children);
            store_in_cache(p, new_ExternalProof("clause-hyp", children.size(), children.data()));
        } else if (auto chain = dynamic_cast<BooleanResolutionChain*>(p)) {
            if (!chain->first) {
                throw Exception("resolution chain without a first premise in proof export");
            }
            // All missing premises are pushed in one pass while the chain stays below them, so it
            // is looked at again once they are done.
            bool ready = true;
            if (!find_in_cache(chain->first)) {
                stack.push_back(chain->first);
                ready = false;
            }
            for (const auto& step : chain->steps) {
                if (!step.premise) {
                    throw Exception("resolution step without a premise in proof export");
                }
                if (!find_in_cache(step.premise)) {
                    stack.push_back(step.premise);
                    ready = false;
                }
            }
            if (!ready) {
                continue;
            }
            stack.pop_back();
            children.push_back(find_in_cache(chain->first));
            for (std::size_t i = 0; i < chain->steps.size(); ++i) {
                const auto& step = chain->steps[i];
                const Term* atom = atom_of(dpll::lit_var(step.pivot));
                if (!atom) {
                    // A pivot without atom, a backtrack label, is in no
                    // record: one side's record is empty, and the resolvent
                    // is the other side's.
                    if (is_atomless_leaf(step.premise)) {
                        continue;
                    }
                    // At the first step children holds nothing but the first premise's record, so
                    // the step's premise can take its place. With step premises P and Q and a
                    // second pivot that has an atom, the children become P's record, that atom's
                    // leaf and Q's record.
                    if (i == 0 && is_atomless_leaf(chain->first)) {
                        children[0] = find_in_cache(step.premise);
                        continue;
                    }
                    throw Exception("resolution on a variable without atom whose premises both "
                                    "keep literals in proof export");
                }
                children.push_back(get_term_proof(atom));
                children.push_back(find_in_cache(step.premise));
            }
            store_in_cache(p, new_ExternalProof("res-chain", children.size(), children.data()));
        } else if (auto lemma = dynamic_cast<TheoryLemma*>(p)) {
            stack.pop_back();
            add_clause_leaves(lemma->lemma_clause, children);
            // The theory manager may be null, and a null answer adds no child; the record then
            // lists the clause's literals alone.
            if (lemma->justification && theories_) {
                if (ExternalProof* t = theories_->get_external_proof(this, lemma->justification)) {
                    children.push_back(t);
                }
            }
            store_in_cache(p, new_ExternalProof("theory-lemma", children.size(), children.data()));
        } else {
            throw Exception("unknown proof node in proof export");
        }
    }
    return find_in_cache(root_);
}

} // namespace zent
