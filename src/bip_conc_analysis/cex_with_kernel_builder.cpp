/*
 * Builds the counterexample of an error node in a tree whose steps carry labels, and decides it
 * with one solver call. The path is gathered by climbing to the root; each label is then turned
 * into a formula according to what it holds, placed at its step's time and asserted in its own
 * interpolation group. The steps are handled backwards, so that a set of variables needed later
 * can grow and tell each step which values it must carry over. The caller owns the result, which
 * keeps clones of the formulas and the constraint itself.
 */
#include <cassert>
#include <memory>
#include <ostream>
#include <set>

#include "expression_api/constraint.h"
#include "expression_api/declaration.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/itp_constraint.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/path_variables.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/time_limit.h"
#include "src/utils/util.h"

namespace tarnwick {

void CExWithKernelBuilderStat::reset() {
    solving = 0;
    solving_time = 0.0;
}

void CExWithKernelBuilderStat::print(std::ostream& out) const {
    out << "Counter-example builder : " << std::endl;
    out << "  Number of constraint solving : " << solving << std::endl;
    out << "  Total time for constraint solving : " << solving_time << "s" << std::endl;
    // The quotient is taken only after at least one solve, so a fresh or reset object prints 0.
    out << "  Average time for constraint solving : "
        << (solving == 0 ? 0.0 : solving_time / static_cast<double>(solving)) << "s" << std::endl;
}

CExWithKernelBuilder::CExWithKernelBuilder(TransitionBuilder& transition_builder,
                                           std::uint32_t kind)
    : transition_builder_(&transition_builder), kind_(kind) {}

CExWithKernel* CExWithKernelBuilder::build_cex(ARTWithKernel::ARTNode& node) const {
    switch (kind_) {
    case 3:
        return build_noinc_cex(node);
    case 0:
    case 1:
    default:
        // Only the non-incremental method exists.
        assert(false && "false");
        return nullptr;
    }
}

CExWithKernel* CExWithKernelBuilder::create_cex_path(ARTWithKernel::ARTNode& node) const {
    auto* cex = new CExWithKernel(&node, &node);
    const ARTWithKernel::ARTNode* root = node.art().root();
    // Each label sits on the node it leads to, so climbing meets the labels in reverse and
    // push_front restores path order. If the error node is the root, the loop does not run and the
    // path is empty.
    while (cex->start != root) {
        const Label* label = cex->start->label();
        assert(label != nullptr && "label != 0");
        if (label == nullptr || cex->start->parent() == nullptr) {
            break;
        }
        cex->labels.push_front(label);
        cex->start = cex->start->parent();
    }
    return cex;
}

namespace {

using ExprPtr = std::unique_ptr<brannoc::Expression>;

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

ExprPtr conjoin(brannoc::Environment& env, const brannoc::Expression& a,
                const brannoc::Expression* b) {
    // A null b stands for a missing guard and adds no condition. Both branches return a new
    // expression, so the caller may free a and b independently of it.
    if (b == nullptr) {
        return ExprPtr(a.clone());
    }
    return ExprPtr(builder().expression_and(env, a, *b));
}

// The formula of one step over current and next values (not yet placed in time).
ExprPtr step_formula(brannoc::Environment& env, TransitionBuilder& transitions,
                     const Label& label) {
    // An interaction, or a label without any edge, constrains nothing by itself. Its update set is
    // empty for an interaction, so the frames added later carry every variable still needed across
    // it.
    if (label.interaction != nullptr || (label.edge == nullptr && label.edges == nullptr)) {
        return ExprPtr(builder().expression_true(env));
    }
    if (label.edge != nullptr && label.edges == nullptr) {
        std::unique_ptr<Transition> t(transitions.build_transition(*label.edge));
        // Leaving the guard out keeps the updates of the edge but lets the step be taken whatever
        // the guard says.
        if (label.ignore_guard) {
            return ExprPtr(t->formula()->clone());
        }
        return conjoin(env, *t->formula(), t->guard());
    }
    if (label.edge == nullptr) {
        std::unique_ptr<Transition> t(transitions.build_transition(*label.edges));
        return conjoin(env, *t->formula(), t->guard());
    }
    // With both an edge and a list of edges, the formula comes from the single edge, while the
    // guards of both must hold.
    std::unique_ptr<Transition> single(transitions.build_transition(*label.edge));
    std::unique_ptr<Transition> joint(transitions.build_transition(*label.edges));
    // Either guard may be missing: with only one present that one is used, and with neither the
    // result is null, which conjoin takes as no condition.
    ExprPtr guards = single->guard() != nullptr  ? conjoin(env, *single->guard(), joint->guard())
                     : joint->guard() != nullptr ? ExprPtr(joint->guard()->clone())
                                                 : nullptr;
    return conjoin(env, *single->formula(), guards.get());
}

} // namespace

CExWithKernel* CExWithKernelBuilder::build_noinc_cex(ARTWithKernel::ARTNode& node) const {
    // Owned here until it is handed back: an error of the library on the way frees it.
    std::unique_ptr<CExWithKernel> cex(create_cex_path(node));
    assert(cex != nullptr && "cex != 0");
    const int n = cex->length();
    if (n == 0) {
        return cex.release();
    }
    brannoc::Environment& env = transition_builder_->environment();
    const brannoc::ExpressionBuilder& eb = builder();

    std::deque<PathUtilWithKernel::symbols_t*> domains;
    // A slot stays null until its step is finished, so leaving early deletes the finished formulas
    // and does nothing for the others.
    std::vector<brannoc::Expression*> formulas(static_cast<std::size_t>(n), nullptr);
    // Frees the domains and the formulas on every way out.
    struct Owned {
        std::deque<PathUtilWithKernel::symbols_t*>& domains;
        std::vector<brannoc::Expression*>& formulas;
        ~Owned() {
            for (PathUtilWithKernel::symbols_t* domain : domains) {
                delete domain;
            }
            for (brannoc::Expression* formula : formulas) {
                delete formula;
            }
        }
    } owned{domains, formulas};
    PathUtilWithKernel(*transition_builder_).collect_transition_domains(*cex, domains);

    std::unique_ptr<brannoc::ItpConstraint> constraint(
        brannoc::ItpConstraint::new_itp_constraint(env));
    std::vector<int> groups(static_cast<std::size_t>(n), -1);
    std::set<const Symbol*, LtSymbol> later;

    // The index is signed so that the loop can end by going below 0.
    for (int i = n - 1; i >= 0; --i) {
        // A path as long as the tree is deep takes its time: the search's limit holds here too.
        vostrel::check_deadline();
        const Label* label = cex->labels[static_cast<std::size_t>(i)];
        assert(label != nullptr && "edge != 0");
        ExprPtr formula(eb.expression_true(env));
        ExprPtr step = step_formula(env, *transition_builder_, *label);
        ExprPtr timed(eb.expression_timed(env, *step, i));
        formula = conjoin(env, *formula, timed.get());

        const PathUtilWithKernel::symbols_t* dom_syms = static_cast<std::size_t>(i) < domains.size()
                                                            ? domains[static_cast<std::size_t>(i)]
                                                            : nullptr;
        assert(dom_syms != nullptr && "dom_syms != 0");
        // A variable that a later step reads or updates keeps its value across a step that
        // does not update it; without the frame its value after the step would be free.
        for (const Symbol* variable : later) {
            // Take three steps where step 0 sets x, step 1 is an interaction and step 2 has a
            // guard on x. Step 2 puts x into later; step 1 does not update it, so its formula
            // becomes true and "next x equals x" at time 1; step 0 updates x and gets no frame.
            // The value set in step 0 thus reaches the guard.
            if (dom_syms->contains(variable)) {
                continue;
            }
            vostrel::poll_deadline();
            std::unique_ptr<brannoc::Declaration> decl(env.declaration(variable->name()));
            assert(decl != nullptr && "decl != 0");
            ExprPtr current(eb.expression_variable(env, *decl));
            ExprPtr next(eb.expression_shift(env, *current));
            ExprPtr frame(eb.expression_equal(env, *next, *current));
            ExprPtr timed_frame(eb.expression_timed(env, *frame, i));
            formula = conjoin(env, *formula, timed_frame.get());
        }
        // The step's own variables join only after its frames are built, and they matter to the
        // earlier steps alone. The reads are collected from the untimed step formula, the updates
        // from the domain.
        for (const Symbol* variable : *dom_syms) {
            later.insert(variable);
        }
        add_variable_symbols(env, *step, later);

        const int group = constraint->create_itp_group();
        // Groups are created from the last step backwards, so the first one made belongs to step n
        // - 1; storing by i puts the ids back in path order.
        groups[static_cast<std::size_t>(i)] = group;
        // Asserting comes second because the formula goes into whichever group is current.
        bool itp = constraint->set_current_itp_group(env, group);
        assert(itp && "itp");
        itp = constraint->assert_expression(*formula);
        assert(itp && "itp");
        (void)itp;
        // Ownership passes to the vector only now; until this point the smart pointer frees the
        // formula if a call throws.
        formulas[static_cast<std::size_t>(i)] = formula.release();
    }

    // The path clones the formulas, so Owned can delete these originals on return. Both vectors
    // have n entries, the size that the two setters demand.
    cex->set_path_expressions(formulas);
    cex->set_itp_ids(groups);

    const double started = vostrel::get_cpu_time();
    std::unique_ptr<brannoc::SolverResult> answer(constraint->solve());
    // The count and time change only after solve returns, so a call that throws is not counted.
    stat_.solving += 1;
    stat_.solving_time += vostrel::get_cpu_time() - started;

    // A missing answer is treated like an undecided one and ends in the last branch.
    const auto kind = answer != nullptr ? answer->result_kind() : brannoc::SolverResult::UNDECIDED;
    if (kind == brannoc::SolverResult::UNSATISFIABLE) {
        cex->set_status(CExWithKernel::SPURIOUS);
        // Position 0 is the start node, so iterating from the pivot covers the whole path.
        cex->set_pivot(0);
    } else if (kind == brannoc::SolverResult::SATISFIABLE) {
        cex->set_status(CExWithKernel::CONCRETE);
    } else {
        // No answer proves the path either way.
        note_undecided_answer();
        // This differs from UNCHECKED, which a path without steps keeps because no solver was
        // asked.
        cex->set_status(CExWithKernel::UNDECIDED);
    }
    // The solver call is over, so the constraint can move to the path, whose group ids refer to
    // it; the path deletes it in the end.
    cex->set_constraint(constraint.release());
    return cex.release();
}

} // namespace tarnwick
