// Base of every proof node: a reference-counted node of a proof DAG.
#ifndef ZENTROV_PROOF_PROOF_H
#define ZENTROV_PROOF_PROOF_H

namespace zent {
namespace proof {

// A node starts with one reference, its creator's. A new holder takes one by
// incrementing `ref_count` in place and gives it up with `unref`. Kinds of
// node are told apart by their run-time type.
class Proof {
public:
    Proof() : ref_count(1) {}
    Proof(const Proof&) = delete;
    Proof& operator=(const Proof&) = delete;
    virtual ~Proof();

    // Drops one reference; the last one destroys the node, and with it every
    // premise whose last reference it held. The premises are destroyed by a
    // loop, not by recursion, so arbitrarily deep proofs can be released.
    void unref();

    int ref_count;
};

} // namespace proof
} // namespace zent

#endif
