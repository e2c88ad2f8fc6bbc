/*
 * Destroys proof nodes: a node with premises gives back its one reference to each, so releasing a
 * root can free the whole proof below it.
 */
#include "zentrov/theory/la/laproof.h"

namespace zent {
namespace la {

const QNumber LaComb::one(1);

namespace {

void drop(proof::Proof* p) {
    if (p) {
        p->unref();
    }
}

} // namespace

LaProof::~LaProof() = default;

LaHyp::~LaHyp() = default;

LaComb::~LaComb() {
    drop(first);
    drop(second);
}

LaCombImp::~LaCombImp() {
    drop(premise);
}

LaNeq::~LaNeq() {
    drop(first);
    drop(second);
}

LaFakeHyp::~LaFakeHyp() = default;

} // namespace la
} // namespace zent
