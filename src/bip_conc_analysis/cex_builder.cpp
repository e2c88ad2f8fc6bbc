/*
 * Turns an error node into a counterexample: the parent links give the path up to the root, each
 * step becomes one formula in its own interpolation group, and a single solver call decides
 * whether the formulas hold together. Steps are encoded from last to first, because the variables
 * that later steps need decide which frames a step gets. The verdict, formulas, group ids and
 * constraint end up in a CEx that the caller owns, and the solver statistics are updated on the
 * way.
 */
#include "src/bip_conc_analysis/cex_builder.h"

#include <cassert>
#include <deque>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "expression_api/constraint.h"
#include "expression_api/declaration.h"
#include "expression_api/expression_builder.h"
#include "expression_api/itp_constraint.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/path_util.h"
#include "src/bip_conc_analysis/path_variables.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/time_limit.h"
#include "src/utils/util.h"

namespace tarnwick {

void CExBuilderStat::reset() {
    solving = 0;
    solving_time = 0;
}

void CExBuilderStat::print(std::ostream& out) const {
    out << "Counter-example builder : " << std::endl;
    out << "  Number of constraint solving : " << solving << std::endl;
    out << "  Total time for constraint solving : " << solving_time << "s" << std::endl;
    // Before the first solve the average is printed as 0 instead of dividing by zero; 4 solves
    // taking 2 s give 0.5.
    out << "  Average time for constraint solving : "
        << (solving == 0 ? 0.0 : solving_time / static_cast<double>(solving)) << "s" << std::endl;
}

CExBuilder::CExBuilder(TransitionBuilder& transition_builder, std::uint32_t kind)
    : transition_builder_(&transition_builder), kind_(kind) {}

CEx* CExBuilder::build_cex(ART::ARTNode& node) const {
    switch (kind_) {
    case 3:
        return build_noinc_cex(node);
    case 0:
        return build_prefix_cex(node);
    case 1:
        return build_suffix_cex(node);
    default:
        assert(false && "false");
        return nullptr;
    }
}

CEx* CExBuilder::build_prefix_cex(ART::ARTNode&) const {
    assert(false && "false");
    return nullptr;
}

CEx* CExBuilder::build_suffix_cex(ART::ARTNode&) const {
    assert(false && "false");
    return nullptr;
}

CEx* CExBuilder::create_cex_path(ART::ARTNode& node) const {
    auto* cex = new CEx(&node, &node);
    cex->nodes.push_back(&node);
    if (node.parent() == nullptr) {
        return cex;
    }
    // Labels and nodes grow at the front together, so nodes holds one entry more than labels. For
    // a root A, its child B and the error node C below B, labels become the interactions of B and
    // C, nodes become A, B, C, and start moves from C to A.
    while (cex->start->parent() != nullptr) {
        BIPInteraction* edge = cex->start->interaction();
        assert(edge != nullptr && "edge != 0");
        cex->labels.push_front(edge);
        cex->start = cex->start->parent();
        cex->nodes.push_front(cex->start);
    }
    // Node k is the one that step k reaches, so its incoming transitions are the edges of step k.
    // Node 0 is the root, which no step enters.
    for (std::size_t k = cex->length(); k >= 1; --k) {
        const std::vector<const CFAEdge*>* edges = cex->nodes[k]->incoming_transitions();
        if (edges == nullptr) {
            continue;
        }
        for (const CFAEdge* e : *edges) {
            if (e != nullptr) {
                cex->step_edges(k).push_back(e);
            }
        }
    }
    return cex;
}

CEx* CExBuilder::build_noinc_cex(ART::ARTNode& node) const {
    // Owned here until it is handed back: an error of the library on the way frees it.
    std::unique_ptr<CEx> cex(create_cex_path(node));
    assert(cex != nullptr && "cex != 0");
    const std::size_t n = cex->length();
    // When the error node is the root there is no step to check: the path goes back as UNCHECKED
    // without a solver call.
    if (n == 0) {
        return cex.release();
    }
    brannoc::Environment& env = transition_builder_->environment();
    const brannoc::ExpressionBuilder& eb = brannoc::ExpressionBuilder::get_instance();

    std::deque<PathUtil::symbols_t*> domains;
    std::vector<brannoc::Expression*> formulas(n, nullptr);
    // Frees the domains and the formulas on every way out.
    struct Owned {
        std::deque<PathUtil::symbols_t*>& domains;
        std::vector<brannoc::Expression*>& formulas;
        ~Owned() {
            for (PathUtil::symbols_t* domain : domains) {
                delete domain;
            }
            for (brannoc::Expression* formula : formulas) {
                delete formula;
            }
        }
    } owned{domains, formulas};
    PathUtil(*transition_builder_).collect_transition_domains(*cex, domains);

    std::unique_ptr<brannoc::ItpConstraint> constraint(
        brannoc::ItpConstraint::new_itp_constraint(env));
    std::vector<std::int32_t> groups(n, -1);
    PathUtil::symbols_t later(193);

    // With n = 3 the body sees i = 2, 1, 0. Steps count from 0 here but from 1 in step_edges,
    // hence the i + 1 below.
    for (std::size_t i = n; i-- > 0;) {
        // A path as long as the tree is deep takes its time: the search's limit holds here too.
        vostrel::check_deadline();
        std::unique_ptr<Transition> transition(
            transition_builder_->build_transition(cex->step_edges(i + 1)));
        std::unique_ptr<brannoc::Expression> step(
            transition->guard() != nullptr
                ? eb.expression_and(env, *transition->formula(), *transition->guard())
                : transition->formula()->clone());
        transition.reset();
        formulas[i] = eb.expression_timed(env, *step, static_cast<int>(i));
        brannoc::Expression*& formula = formulas[i];

        const PathUtil::symbols_t* dom_syms = domains[i];
        assert(dom_syms != nullptr && "dom_syms != 0");
        // A variable that a later step reads or updates keeps its value across a step that does
        // not update it; without the frame its value after the step would be free.
        for (const Symbol* v : later) {
            // Say step 0 sets x, step 1 leaves it alone and step 2 reads it. At i = 2 later is
            // still empty; at i = 1 x is in later but not in the domain, so "next x equals x" is
            // added at time 1; at i = 0 the domain holds x and no frame is needed.
            if (dom_syms->count(v) != 0) {
                continue;
            }
            vostrel::poll_deadline();
            std::unique_ptr<brannoc::Declaration> decl(env.declaration(v->name()));
            assert(decl != nullptr && "decl != 0");
            std::unique_ptr<brannoc::Expression> var(eb.expression_variable(env, *decl));
            std::unique_ptr<brannoc::Expression> next(eb.expression_shift(env, *var));
            std::unique_ptr<brannoc::Expression> frame(eb.expression_equal(env, *next, *var));
            std::unique_ptr<brannoc::Expression> timed_frame(
                eb.expression_timed(env, *frame, static_cast<int>(i)));
            brannoc::Expression* conjunction = eb.expression_and(env, *formula, *timed_frame);
            // The reference names the slot in formulas, so the slot must receive the new
            // conjunction once the old formula is gone; Owned would otherwise delete the old one a
            // second time.
            delete formula;
            formula = conjunction;
        }
        // This has to follow the frame loop: a step is framed only for what later steps use, not
        // for its own variables, and the last step gets no frame.
        later.insert(dom_syms->begin(), dom_syms->end());
        add_variable_symbols(env, *step, later);

        const int group = constraint->create_itp_group();
        groups[i] = group;
        // The group must be current before the formula is asserted, since that is what ties the
        // formula to its step.
        bool itp = group >= 0 && constraint->set_current_itp_group(env, group);
        assert(itp && "itp");
        itp = constraint->assert_expression(*formula);
        assert(itp && "itp");
        (void)itp;
    }
    cex->set_path_expressions(formulas);
    cex->set_itp_ids(groups);

    const double start = vostrel::get_cpu_time();
    std::unique_ptr<brannoc::SolverResult> answer(constraint->solve());
    stat_.solving += 1;
    stat_.solving_time += vostrel::get_cpu_time() - start;
    switch (answer->result_kind()) {
    case brannoc::SolverResult::UNSATISFIABLE:
        cex->set_status(CEx::SPURIOUS);
        cex->set_pivot(0);
        break;
    case brannoc::SolverResult::SATISFIABLE:
        cex->set_status(CEx::CONCRETE);
        break;
    default:
        // Neither a model nor a proof: the path stays unchecked.
        note_undecided_answer();
        cex->set_undecided(true);
        break;
    }
    // The group ids stored above belong to this constraint, so the path keeps both, whatever the
    // verdict.
    cex->set_constraint(constraint.release());
    return cex.release();
}

} // namespace tarnwick
