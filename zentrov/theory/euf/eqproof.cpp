/*
 * Implements the ownership side of the equality proofs: a composite proof drops one reference of
 * each proof it holds, null entries included, when it is destroyed. A conflict holds only its
 * literals and a borrowed solver; compute asks that solver for the proof, so the solver must still
 * exist then.
 */
#include "zentrov/theory/euf/eqproof.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/exception.h"

#include <utility>

namespace zent {
namespace euf {

namespace {

void release(EqProof* p) {
    if (p) {
        p->unref();
    }
}

} // namespace

EqProof::~EqProof() = default;

EqHyp::~EqHyp() = default;

EqTrans::~EqTrans() {
    for (EqProof* p : steps) {
        release(p);
    }
}

EqCongr::~EqCongr() {
    for (EqProof* p : arguments) {
        release(p);
    }
}

const Term* EqNeq::get_left() const {
    // A null other selects the atom's two arguments, so the atom must then have at least two.
    return other ? atom : atom->get_child(0);
}

const Term* EqNeq::get_right() const {
    return other ? other : atom->get_child(1);
}

EqNeq::~EqNeq() {
    release(proof);
}

EqNumericNeq::~EqNumericNeq() {
    release(proof);
}

EqNumericRel::~EqNumericRel() {
    release(first);
    release(second);
}

EqConflict::EqConflict(Solver* solver, const std::vector<const Term*>& lits)
    : solver(solver), literals(lits) {
    if (literals.empty()) {
        throw Exception("EqConflict: a conflict needs at least one literal");
    }
    // The literals a, b, c are stored as c, b, a; a single literal stays put.
    std::swap(literals.front(), literals.back());
}

EqConflict::EqConflict(Solver* solver, const Term* atom, const std::vector<const Term*>& lits)
    : solver(solver), literals(lits) {
    literals.push_back(solver->get_term_manager()->make_not(atom));
}

EqConflict::~EqConflict() {
    solver = nullptr;
}

EqProof* EqConflict::compute() {
    return solver->get_real_proof(*this);
}

EqDynAck::~EqDynAck() = default;

} // namespace euf
} // namespace zent
