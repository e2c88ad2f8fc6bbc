// Interpolation groups and Craig interpolants after an unsatisfiable check.
#include "zentrov/api/environment.h"

#include "zentrov/printer/apitracer.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/ielocalproofbuilder.h"
#include "zentrov/proof/interpolator.h"
#include "zentrov/simplify/termaig.h"
#include "zentrov/terms/termmanager.h"

#include <algorithm>

namespace zent {

int Environment::new_interpolation_group() {
    if (tracer) {
        tracer->trace_new_interpolation_group();
    }
    if (!config.interpolation) {
        throw error("Interpolation not enabled in this environment");
    }
    return classifier->new_group_index();
}

void Environment::set_interpolation_group(int group) {
    if (tracer) {
        tracer->trace_set_interpolation_group(group);
    }
    if (!config.interpolation) {
        throw error("Interpolation not enabled in this environment");
    }
    if (group < 0 || static_cast<std::size_t>(group) >= classifier->num_groups()) {
        throw error("Invalid interpolation group");
    }
    classifier->set_current_group(group);
}

const Term* Environment::get_interpolant(const std::vector<int>& groups_of_a) {
    if (tracer) {
        tracer->trace_get_interpolant(groups_of_a);
    }
    if (!config.interpolation) {
        throw error("Interpolation not enabled in this environment");
    }
    if (status != 0) {
        throw error("the environment status is not UNSAT");
    }
    if (trivial_unsat_group >= 0) {
        const bool in_a = std::find(groups_of_a.begin(), groups_of_a.end(), trivial_unsat_group) !=
                          groups_of_a.end();
        return in_a ? mgr->make_false() : mgr->make_true();
    }
    if (!itp_proof) {
        proof::Proof* p = dpll->get_unsat_proof();
        auto chain = dynamic_cast<dpll::proof::BooleanResolutionChain*>(p);
        if (!chain) {
            throw error("no unsat proof for computing the interpolant");
        }
        itp::IeLocalProofBuilder builder(classifier);
        itp_proof = builder.make_ie_local(chain);
    }
    classifier->set_A_groups(groups_of_a);
    const int mode = config.dpll.interpolation_mode;
    const itp::Interpolator::Algorithm algorithm = mode == 1   ? itp::Interpolator::SYMMETRIC
                                                   : mode == 2 ? itp::Interpolator::MCMILLAN_PRIME
                                                               : itp::Interpolator::MCMILLAN;
    itp::Interpolator interpolator(dpll, theory_manager, classifier);
    interpolator.set_termination_test(termination_test);
    const Term* itp = interpolator.get_interpolant(itp_proof, algorithm);
    if (config.shallow_incrementality && !bt_labels.empty()) {
        // The search assumed the open labels false, so that the formulas they
        // guard held as they are: the labels leave the interpolant the same
        // way.
        const std::vector<const Term*> values(bt_labels.size(), mgr->make_false());
        itp = mgr->substitute(itp, bt_labels, values);
    }
    // Over the symbols of the formulas as asserted.
    try {
        itp = fifth_rounding->original_of(itp);
    } catch (const Exception& e) {
        throw error(e.get_msg());
    }
    TermAigSimplifier simplifier(mgr, nullptr);
    itp = simplifier(itp);
    // A proof through atoms that the sides' symbols do not cover gives no
    // interpolant rather than one over a symbol of one side.
    if (!classifier->term_is_A_pure(itp) || !classifier->term_is_B_pure(itp)) {
        throw error("can't build an interpolant over the symbols of both sides");
    }
    return itp;
}

} // namespace zent
