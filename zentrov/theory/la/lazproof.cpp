/*
 * Defines the proof nodes' destructors, of which only one does work.
 */
#include "zentrov/theory/la/lazproof.h"

namespace zent {
namespace laz {

LaZConflict::~LaZConflict() = default;

LaZEqSubProof::~LaZEqSubProof() = default;

// Gives back the reference held on each non-null sub-proof.
LaZInternalBBProof::~LaZInternalBBProof() {
    if (left) {
        left->unref();
    }
    if (right) {
        right->unref();
    }
}

LaZBBLemma::~LaZBBLemma() = default;

LaZTighteningProof::~LaZTighteningProof() = default;

} // namespace laz
} // namespace zent
