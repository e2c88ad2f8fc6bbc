// Rewrites a refutation so that every resolution on a mixed atom (an
// interface equality between symbols of different groups) sits in a
// subproof made of such resolutions over theory lemmas: those resolutions
// are moved towards the leaves past the others, and everything above the
// rewritten parts is rebuilt.
#ifndef ZENTROV_PROOF_IELOCALPROOFBUILDER_H
#define ZENTROV_PROOF_IELOCALPROOFBUILDER_H

#include "zentrov/clause/clause.h"
#include "zentrov/clause/lit.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/proof.h"
#include "zentrov/proof/prooflitset.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <string>
#include <vector>

namespace zent {
namespace itp {

class AtomClassifier;

class IeLocalProofBuilder {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    explicit IeLocalProofBuilder(AtomClassifier* classifier);
    IeLocalProofBuilder(const IeLocalProofBuilder&) = delete;
    IeLocalProofBuilder& operator=(const IeLocalProofBuilder&) = delete;
    ~IeLocalProofBuilder();

    // The ie-local form of the refutation, a resolution chain with one
    // reference for the caller; the root itself when nothing resolves on a
    // mixed atom.
    dpll::proof::BooleanResolutionChain* make_ie_local(dpll::proof::BooleanResolutionChain* root);

    // Debugging: writes the proof to standard output.
    void log_proof(proof::Proof* p, int depth);

private:
    using Proof = proof::Proof;
    using Chain = dpll::proof::BooleanResolutionChain;
    using Lit = dpll::Lit;

    void find_subproofs_to_rewrite(Proof* root, std::vector<Chain*>& out);
    void do_make_ie_local(Chain* c);
    // One reference for the caller.
    Proof* make_binary(Proof* c);
    Proof* do_raise(Proof* p);
    Proof* raise_through_chain(Proof* chain, Proof* other, Lit p, Proof* P, bool chain_left);
    // The resolvent of p1 (holding the negated literal) and p2 on l; one of
    // the premises when it already subsumes the resolvent.
    Proof* stitch(Proof* p1, Lit l, Proof* p2, Proof* orig);
    bool lit_set_contained(Proof* r, Proof* p1, Lit l, Proof* p2) const;
    void build_lit_set(Proof* n);
    void update_lit_set(Proof* n, const dpll::Clause* c);
    void update_lit_set(Proof* source, Proof* target);
    void remove_pivot_from_lit_set(Proof* n, Lit l);
    bool has_lit(Proof* n, Lit l) const;
    bool lit_is_removed(Proof* n, Lit l) const { return !has_lit(n, l); }
    bool has_lit_set(Proof* n) const { return clause_sets_.find(n) != clause_sets_.end(); }
    bool must_raise(Lit l) const;
    Proof* get_raised(Proof* p) const;
    void set_raised(Proof* p, Proof* replacement);
    static Chain* as_chain(Proof* p) { return dynamic_cast<Chain*>(p); }
    static Proof* get_first(Proof* p) { return as_chain(p)->first; }
    static Proof* get_second(Proof* p) { return as_chain(p)->steps.front().premise; }
    static Lit get_pivot(Proof* p) { return as_chain(p)->steps.front().pivot; }
    static bool is_single_step(Proof* p) {
        Chain* c = as_chain(p);
        return c && c->steps.size() == 1;
    }
    // The caller has taken the reference on the premise.
    Chain* new_res(Proof* premise);
    void reset();
    void do_log_proof(Proof* p, int depth, hsh::HashMap<Proof*, int>& ids, int& counter);

    AtomClassifier* atom_classifier_;
    hsh::HashMap<Proof*, proof::ProofLitSet> clause_sets_;
    hsh::HashMap<Proof*, Proof*> rewritten_;
    hsh::HashMap<Proof*, Proof*> raised_;
    hsh::HashMap<Proof*, Proof*> binarised_;
    std::vector<Chain*> new_nodes_;
};

} // namespace itp
} // namespace zent

#endif
