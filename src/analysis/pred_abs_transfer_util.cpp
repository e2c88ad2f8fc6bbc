/*
 * Prepares a transition and its predicates for an abstraction engine and runs the engine on them.
 * The preparation picks the predicates worth tracking after the step, then renames both predicate
 * maps so that their variables match those of the transition formula, either by SSA index or by
 * current and next value. The post computations first look for products of non-constants and
 * answer with an unconstrained region where model enumeration would be refused. Expressions are
 * passed as raw owning pointers, so each temporary set or map is emptied through the clean
 * functions.
 */
#include "src/analysis/pred_abs_transfer_util.h"

#include <cassert>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "expression_api/abstractor.h"
#include "expression_api/declaration.h"
#include "expression_api/expression_builder.h"
#include "src/bip_type_system/symbol.h"
#include "src/symexec/lval.h"
#include "src/symexec/lval_map.h"
#include "src/symexec/transition.h"
#include "src/utils/constant.h"
#include "src/utils/logger.h"

namespace tarnwick {

namespace {

using ExpressionPtr = std::unique_ptr<brannoc::Expression>;

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

// The part of the predicates that the filter left out, in percent.
double reduction(std::size_t before, std::size_t after) {
    // Needs a non-zero before and an after no larger than it, since the unsigned difference would
    // wrap. Going from 8 predicates to 6 gives 2 / 8 * 100 = 25.
    return static_cast<double>(before - after) / static_cast<double>(before) * 100.0;
}

// An empty variable set meets nothing, so a predicate without variables counts as irrelevant in
// both filters.
bool meets(const PredAbsTransferUtil::expression_set_t& variables,
           const PredAbsTransferUtil::expression_set_t& a,
           const PredAbsTransferUtil::expression_set_t& b) {
    for (brannoc::Expression* variable : variables) {
        if (a.count(variable) != 0 || b.count(variable) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<brannoc::Abstractor> make_abstractor(std::int32_t abstraction_type) {
    switch (abstraction_type) {
    case 0:
    case 5:
        return std::make_unique<brannoc::AllSmtBooleanAbstractor>();
    case 1:
        return std::make_unique<brannoc::CartesianAbstractor>();
    case 2:
        return std::make_unique<brannoc::SimpleStructuralAbstractor>();
    case 3:
        return std::make_unique<brannoc::LowLevelStructuralAbstractor>();
    case 4:
        return std::make_unique<brannoc::HybridAbstractor>();
    default:
        // With assertions compiled out an unknown type yields a null engine, which the caller has
        // to expect.
        assert(false && "false");
        return nullptr;
    }
}

PredAbsTransferUtil::PredAbsTransferUtil(brannoc::Environment& env, bool reduce_post,
                                         bool reduce_pre)
    : env_(env), reduce_post_(reduce_post), reduce_pre_(reduce_pre) {}

namespace {

// Whether an operand has no variable: an integer, a fraction or a negated one.
bool is_constant(brannoc::Environment& env, const brannoc::Expression& operand) {
    if (builder().is_expression_number(env, operand)) {
        return true;
    }
    const std::unique_ptr<std::set<brannoc::Expression*>> variables(
        builder().all_variables(env, operand));
    // The result is taken before the loop, which frees the variables one by one; the unique_ptr
    // frees only the set that held them.
    const bool constant = variables->empty();
    for (brannoc::Expression* variable : *variables) {
        delete variable;
    }
    return constant;
}

// Whether the scalar expression multiplies two operands neither of which is a constant.
bool has_nonlinear_product(brannoc::Environment& env, const brannoc::Expression& expression) {
    const brannoc::ExpressionBuilder& b = brannoc::ExpressionBuilder::get_instance();
    const auto* scalar = dynamic_cast<const brannoc::ScalarExpression*>(&expression);
    if (scalar == nullptr) {
        return false;
    }
    // Iterative: a deep expression must not exhaust the stack.
    std::vector<std::unique_ptr<brannoc::ScalarExpression>> pending;
    pending.emplace_back(dynamic_cast<brannoc::ScalarExpression*>(scalar->clone()));
    // Visited subterms are remembered by hash code, so one that occurs many times is expanded once
    // and the walk does not grow with the number of its occurrences.
    std::set<std::size_t> seen;
    while (!pending.empty()) {
        std::unique_ptr<brannoc::ScalarExpression> e = std::move(pending.back());
        pending.pop_back();
        if (e == nullptr || !seen.insert(e->hash_code()).second) {
            continue;
        }
        std::vector<std::unique_ptr<brannoc::ScalarExpression>> operands;
        // The number of operands is not asked for; the first null argument ends the list.
        for (unsigned int i = 0;; ++i) {
            std::unique_ptr<brannoc::ScalarExpression> operand(b.get_argument(*e, i));
            if (operand == nullptr) {
                break;
            }
            operands.push_back(std::move(operand));
        }
        // For x*y + 3*z the sum itself is no product, so its operands are queued. 3*z is taken
        // first and passes because 3 is constant; x*y then has two variable operands and gives
        // true.
        if (b.is_expression_times(env, *e) && operands.size() == 2 &&
            !is_constant(env, *operands[0]) && !is_constant(env, *operands[1])) {
            return true;
        }
        for (auto& operand : operands) {
            pending.push_back(std::move(operand));
        }
    }
    return false;
}

} // namespace

bool PredAbsTransferUtil::enumerates_nonlinear(const brannoc::Abstractor& engine,
                                               const pred_map_t& pre,
                                               const brannoc::Expression& transition,
                                               const pred_map_t& post) const {
    // The Cartesian engine asks one question per predicate and keeps an undecided one open;
    // the others enumerate models, which the solver refuses for non-linear terms.
    if (dynamic_cast<const brannoc::CartesianAbstractor*>(&engine) != nullptr) {
        return false;
    }
    if (has_nonlinear_product(env_, transition)) {
        return true;
    }
    // Predicates on either side of the step can bring in a product even when the transition is
    // linear. Null entries are skipped, and the regions themselves are not examined.
    for (const pred_map_t* map : {&pre, &post}) {
        for (const auto& entry : *map) {
            if (entry.second != nullptr && has_nonlinear_product(env_, *entry.second)) {
                return true;
            }
        }
    }
    return false;
}

brannoc::Expression* PredAbsTransferUtil::do_abstract_post(brannoc::Abstractor& engine,
                                                           const brannoc::Expression& region,
                                                           const pred_map_t& pre,
                                                           const brannoc::Expression& transition,
                                                           const pred_map_t& post) const {
    // The test has to precede the engine call, because the engine would otherwise start an
    // enumeration that the solver refuses.
    if (enumerates_nonlinear(engine, pre, transition, post)) {
        return unconstrained_post();
    }
    return engine.abstract_post2(env_, region, pre, transition, post);
}

brannoc::Expression* PredAbsTransferUtil::do_abstract_and_post(
    brannoc::Abstractor& engine, const brannoc::Expression& first,
    const brannoc::Expression& second, const pred_map_t& pre, const brannoc::Expression& transition,
    const pred_map_t& post) const {
    if (enumerates_nonlinear(engine, pre, transition, post)) {
        return unconstrained_post();
    }
    return engine.abstract_and_post2(env_, first, second, pre, transition, post);
}

brannoc::Expression* PredAbsTransferUtil::unconstrained_post() const {
    vostrel::Logger::log << vostrel::Logger::level(1)
                         << "PredAbsTransferUtil: the abstraction cannot enumerate the models of "
                            "a non-linear step; every predicate after it is left open."
                         << vostrel::Logger::end;
    // True constrains no predicate, so it includes every possible result of the step: precision is
    // lost, but no successor is.
    return brannoc::ExpressionBuilder::get_instance().bdd_expression_true(env_);
}

// Returns a new formula owned by the caller and fills both output maps with clones. The output
// maps are cleared without deleting their contents, so they must not still own expressions, and
// out_pre must not be the same map as pre, which is read after the clearing.
brannoc::Expression* PredAbsTransferUtil::abstracted_transition_and_predicates(
    const Transition& transition, const pred_map_t& pre, const pred_map_t& post,
    pred_map_t& out_pre, pred_map_t& out_post) {
    expression_set_t assigned;
    extract_transition_domain(transition, assigned);
    pred_map_t relevant_pre;
    pred_map_t kept_post;
    expression_set_t pre_variables;
    // The filter on pre works only together with the one on post. It merely narrows the variables
    // that decide which post predicates are kept; out_pre still receives every predicate of pre.
    if (reduce_post_) {
        if (reduce_pre_) {
            quantify_out_irrelevant_pre_predicates(pre, transition, relevant_pre);
            extract_predicates_variables(relevant_pre, pre_variables);
        } else {
            extract_predicates_variables(pre, pre_variables);
        }
        quantify_out_irrelevant_post_predicates(post, pre_variables, assigned, kept_post);
    } else {
        copy_predicates(post, kept_post);
    }

    out_pre.clear();
    out_post.clear();
    brannoc::Expression* result = nullptr;
    ExpressionPtr formula(transition_formula(transition));
    // An SSA formula names each version of a variable, so predicates before the step use index 0
    // and those after it the index from the map. A variable without an index there gets 0 on both
    // sides and so keeps its value without a frame condition.
    if (const auto* ssa = dynamic_cast<const SSATransition*>(&transition)) {
        zero_predicates(pre, out_pre);
        shift_predicates(kept_post, ssa->ssa_map(), out_post);
        result = formula.release();
    } else {
        // Here predicates after the step speak about next values. Variables they mention but the
        // transition does not assign need an equation with the current value, or their next value
        // would be arbitrary. Taking them from kept_post avoids equations for dropped predicates.
        expression_set_t framed;
        extract_predicates_variables(kept_post, framed);
        copy_predicates(pre, out_pre);
        shift_predicates(kept_post, out_post);
        result = add_frame_conditions(*formula, assigned, framed);
        clean_expression_set(framed);
    }

    clean_predicates(kept_post);
    clean_predicates(relevant_pre);
    clean_expression_set(assigned);
    clean_expression_set(pre_variables);
    return result;
}

brannoc::Expression* PredAbsTransferUtil::transition_formula(const Transition& transition) const {
    // A null guard means the step has no condition. Both branches return a new expression, so the
    // caller can own the result either way.
    if (transition.guard() == nullptr) {
        return transition.formula()->clone();
    }
    return builder().expression_and(env_, *transition.guard(), *transition.formula());
}

// Conjoins next(v) = v for each frame variable that is not assigned. With x assigned and x and y
// in the frame, the result is the formula and next(y) = y; an equation for x would contradict an
// assignment that changes it.
brannoc::Expression*
PredAbsTransferUtil::add_frame_conditions(const brannoc::Expression& formula,
                                          const expression_set_t& assigned,
                                          const expression_set_t& frame) const {
    ExpressionPtr result(formula.clone());
    for (brannoc::Expression* variable : frame) {
        if (assigned.count(variable) != 0) {
            continue;
        }
        ExpressionPtr next(builder().expression_shift(env_, *variable));
        ExpressionPtr unchanged(builder().expression_equal(env_, *next, *variable));
        result.reset(builder().expression_and(env_, *result, *unchanged));
    }
    return result.release();
}

void PredAbsTransferUtil::add_variables(const brannoc::Expression& expression,
                                        expression_set_t& set) const {
    std::unique_ptr<std::set<brannoc::Expression*>> variables(
        builder().all_variables(env_, expression));
    for (brannoc::Expression* variable : *variables) {
        // The variables come as owned objects. Those inserted now belong to the set, and one that
        // the set already has must be freed here.
        if (!set.insert(variable).second) {
            delete variable;
        }
    }
}

void PredAbsTransferUtil::extract_predicates_variables(const pred_map_t& map,
                                                       expression_set_t& set) const {
    for (const auto& entry : map) {
        add_variables(*entry.second, set);
    }
}

void PredAbsTransferUtil::extract_transition_domain(const Transition& transition,
                                                    expression_set_t& set) const {
    for (brannoc::Expression* variable : transition.variables()) {
        // The transition keeps its own variables, so the set gets clones that clean_expression_set
        // may delete.
        brannoc::Expression* copy = variable->clone();
        if (!set.insert(copy).second) {
            delete copy;
        }
    }
}

// Keeps a post predicate if it mentions an assigned variable or one of pre_variables. With x
// assigned and y in pre_variables, x > 0 and y < 3 stay while z = 1 is dropped, a reduction of
// 33.3 percent.
void PredAbsTransferUtil::quantify_out_irrelevant_post_predicates(
    const pred_map_t& post, const expression_set_t& pre_variables, const expression_set_t& assigned,
    pred_map_t& out) {
    for (const auto& entry : post) {
        expression_set_t variables;
        add_variables(*entry.second, variables);
        if (meets(variables, assigned, pre_variables)) {
            out.emplace(entry.first->clone(), entry.second->clone());
        }
        clean_expression_set(variables);
    }
    // An empty map would divide by zero, so the previous figure stays. When both filters run, this
    // one runs last and replaces the figure of the pre filter.
    if (!post.empty()) {
        predicate_reduction_ = reduction(post.size(), out.size());
    }
}

// Keeps the predicates linked to the transition through a chain of shared variables. If the step
// touches x, then x < y is taken in round one and makes y fresh, y < z follows in round two, and
// round three finds nothing new and ends the loop. A predicate over w alone is never reached.
void PredAbsTransferUtil::quantify_out_irrelevant_pre_predicates(const pred_map_t& pre,
                                                                 const Transition& transition,
                                                                 pred_map_t& out) {
    expression_set_t touched;
    add_variables(*transition.formula(), touched);
    if (transition.guard() != nullptr) {
        add_variables(*transition.guard(), touched);
    }
    expression_set_t reached;
    expression_set_t fresh;
    // Predicates are met again in later rounds. Remembering their keys prevents a second pair of
    // clones, which emplace would refuse and nobody would free.
    std::set<const brannoc::Expression*> taken;
    do {
        // The move has to leave fresh empty, or the loop condition would stay true after a round
        // without discoveries. Variables found during a round take effect only in the next one, so
        // the outcome does not depend on the map's order.
        brannoc::set_union_move(reached, fresh);
        for (const auto& entry : pre) {
            expression_set_t variables;
            add_variables(*entry.second, variables);
            if (meets(variables, touched, reached)) {
                if (taken.insert(entry.first).second) {
                    out.emplace(entry.first->clone(), entry.second->clone());
                }
                for (auto it = variables.begin(); it != variables.end();) {
                    brannoc::Expression* variable = *it;
                    if (touched.count(variable) == 0 && reached.count(variable) == 0 &&
                        fresh.insert(variable).second) {
                        // Ownership has passed to fresh, so the variable must leave this set
                        // before it is cleaned below. erase returns the next valid position.
                        it = variables.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            clean_expression_set(variables);
        }
    } while (!fresh.empty());
    clean_expression_set(touched);
    clean_expression_set(reached);
    if (!pre.empty()) {
        predicate_reduction_ = reduction(pre.size(), out.size());
    }
}

// The output must not hold an equal key yet: emplace would then ignore the new clones and leave
// them without an owner. The same goes for the shifting and indexing functions.
void PredAbsTransferUtil::copy_predicates(const pred_map_t& map, pred_map_t& out) const {
    for (const auto& entry : map) {
        out.emplace(entry.first->clone(), entry.second->clone());
    }
}

void PredAbsTransferUtil::shift_predicates(const pred_map_t& map, pred_map_t& out) const {
    for (const auto& entry : map) {
        // Only the predicate is moved to next values; its key is cloned unchanged.
        out.emplace(entry.first->clone(), builder().expression_shift(env_, *entry.second));
    }
}

void PredAbsTransferUtil::zero_predicates(const pred_map_t& map, pred_map_t& out) const {
    index_predicates(map, nullptr, out);
}

void PredAbsTransferUtil::shift_predicates(const pred_map_t& map, const SSALvalMap& ssa_map,
                                           pred_map_t& out) const {
    index_predicates(map, &ssa_map, out);
}

// Replaces each variable by a declared copy whose name carries an SSA index. Without a map all
// indices are 0. If select gives 2 for x and a negative number for y, x < y becomes a predicate
// over x at index 2 and y at index 0.
void PredAbsTransferUtil::index_predicates(const pred_map_t& map, const SSALvalMap* ssa_map,
                                           pred_map_t& out) const {
    for (const auto& entry : map) {
        expression_set_t variables;
        add_variables(*entry.second, variables);
        expression_map_t renaming;
        for (brannoc::Expression* variable : variables) {
            std::unique_ptr<brannoc::Declaration> declaration(env_.declaration(*variable));
            assert(declaration != nullptr && "var_decl != 0");
            int index = 0;
            if (ssa_map != nullptr) {
                // The variable's name must belong to a known symbol, since the look-up result is
                // dereferenced. Indexing without a map skips this step.
                const SimpLval lval(*Symbol::symbol(declaration->name()));
                index = ssa_map->select(lval);
                if (index < 0) {
                    index = 0;
                }
            }
            // The name must be composed exactly as in the transition formula, or the predicate
            // would speak about an unrelated variable.
            const std::string name =
                declaration->name() + vostrel::Constant::ssa_index_sep + std::to_string(index);
            std::unique_ptr<brannoc::Declaration> indexed(
                env_.declare_variable(name, *declaration->type()));
            assert(indexed != nullptr && "var_decl != 0");
            brannoc::Expression* renamed = builder().expression_variable(env_, *indexed);
            assert(renamed != nullptr && "var_expr != 0");
            renaming.emplace(variable->clone(), renamed);
        }
        out.emplace(entry.first->clone(),
                    builder().substitute_variables(env_, *entry.second, renaming));
        // The renaming owns clones of the old variables as well as the new ones, so it can be
        // freed independently of the variable set, but only after the substitution.
        clean_expression_map(renaming);
        clean_expression_set(variables);
    }
}

// Deletes keys and values, so the map must own both. Until clear() the keys dangle, so no look-up
// may take place in between; afterwards the map can be filled again.
void PredAbsTransferUtil::clean_predicates(pred_map_t& map) {
    for (const auto& entry : map) {
        delete entry.first;
        delete entry.second;
    }
    map.clear();
}

void PredAbsTransferUtil::clean_expression_map(expression_map_t& map) {
    for (const auto& entry : map) {
        delete entry.first;
        delete entry.second;
    }
    map.clear();
}

void PredAbsTransferUtil::clean_expression_set(expression_set_t& set) {
    for (brannoc::Expression* expression : set) {
        delete expression;
    }
    set.clear();
}

} // namespace tarnwick
