// Compression of resolution proofs by pivot recycling with intersected
// safe-literal sets, followed by a rebuild from the leaves that drops the
// steps whose premise lacks the literal they would remove.
#ifndef ZENTROV_PROOF_PROOFSIMPLIFIER_H
#define ZENTROV_PROOF_PROOFSIMPLIFIER_H

#include "zentrov/clause/lit.h"
#include "zentrov/proof/proof.h"
#include "zentrov/proof/prooflitset.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {
namespace proof {

class ProofSimplifier {
public:
    using Lit = dpll::Lit;

    // A resolution of two premises: `left` holds the negation of `pivot`,
    // `right` holds `pivot`. Each non-null link holds one reference.
    class BinRes : public Proof {
    public:
        ~BinRes() override;

        Lit pivot;
        Proof* left;
        Proof* right;
        std::int32_t parents;
    };

    enum SimplStatus : int { CHECK_LEFT = 0, CHECK_RIGHT = 1, PROPAGATE = 2, RELEASE = 3 };

    ProofSimplifier();
    ~ProofSimplifier();
    ProofSimplifier(const ProofSimplifier&) = delete;
    ProofSimplifier& operator=(const ProofSimplifier&) = delete;

    // A proof of the same clause with one reference for the caller; the input
    // itself when nothing can be dropped. The caller keeps its reference.
    Proof* simplify(Proof* proof);

    static void debug_dump(Proof* p);
    static void debug_dump_rec(Proof* p, int indent);

private:
    BinRes* make_bin(Proof* root);
    bool do_simplify(BinRes* root);
    void do_step(Proof* n, SimplStatus status);
    void update_recycled(Proof* p, ProofLitSet& safe, Lit l, bool seen);
    Proof* rebuild_proof(BinRes* root);
    void update_lit_set(BinRes* n, int mode);
    void init_lit_set(Proof* leaf);
    void clear_lit_sets();
    void reset();
    BinRes* new_binres(Proof* left, Lit pivot, Proof* right);
    // Releases the creation references of `created`, last first.
    void release_created();

    hsh::HashMap<Proof*, std::uint32_t> visits;
    std::vector<Proof*> stack;
    std::vector<SimplStatus> status_stack;
    std::vector<Proof*> created;
    hsh::HashMap<Proof*, ProofLitSet> lit_sets;
    hsh::HashMap<Proof*, BinRes*> bin_of;
    hsh::HashMap<Proof*, Proof*> rebuilt;
    bool changed;
};

} // namespace proof
} // namespace zent

#endif
