/*
 * Searches a tree of abstract states for an error and repairs the tree when a counterexample turns
 * out spurious. reach drives it: a node taken from the work list is tested for an error, then for
 * a cycle or a cover, and is expanded if none of these applies. Expansion and repair put new or
 * reopened nodes on the same list, and the search runs until the list is empty, a verdict falls or
 * time runs out. Marks and stamps tie the steps together: covering_node accepts only EXPANDED
 * nodes, and after a partial repair uncover_leaves requeues leaves covered later than the repaired
 * node's stamp.
 */
#include "src/bip_conc_analysis/conc_lazy_abs.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>
#include <ostream>
#include <utility>
#include <vector>

#include "core/utils/error_mgr.h"
#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/search_deadline.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/conc_shared_cegar.h"
#include "src/bip_conc_analysis/conc_shared_stat.h"
#include "src/bip_conc_analysis/pred_abs_refiner.h"
#include "src/bip_conc_analysis/sleep_deferral.h"
#include "src/bip_conc_analysis/tree_walk.h"
#include "src/cfa/interaction.h"
#include "src/cfa/interference.h"
#include "src/frontend/ast_expression.h"
#include "src/utils/logger.h"
#include "src/utils/time_limit.h"
#include "src/utils/util.h"

namespace tarnwick {

using vostrel::Logger;

void ConcLazyAbsStat::reset() {
    refinement_count = 0;
    refinement_time = 0;
    cex_count = 0;
    cex_time = 0;
    transfer_count = 0;
    transfer_time = 0;
    computation_count = 0;
    computation_time = 0;
    attempts = 0;
    reductions = 0;
}

void ConcLazyAbsStat::print(std::ostream& out) const {
    print_lazy_abs_common(*this, out);
    out << "  Interaction Computation: " << std::endl;
    out << "    Number of interaction computations: " << computation_count << std::endl;
    out << "    Total time for computation: " << computation_time << "s" << std::endl;
    out << "    Average time for computation: " << average_of(computation_time, computation_count)
        << "s" << std::endl;
    out << "  PO-reduction : " << std::endl;
    out << "    Number of reduction attempts : " << attempts << std::endl;
    out << "    Number of successful reductions : " << reductions << std::endl;
    // Without attempts the percentage is written as 0 instead of dividing by zero; 3 reductions in
    // 12 attempts give 25%.
    out << "    Average percentage of reductions : "
        << (attempts == 0 ? 0.0
                          : static_cast<double>(reductions) / static_cast<double>(attempts) * 100)
        << "%" << std::endl;
}

ConcLazyAbs::ConcLazyAbs(CExBuilder& cex_builder, Refiner& refiner, const InteractionModel& model,
                         const BIPInterferenceRelation& interference)
    : ConcLazyCEGAR(cex_builder, refiner), reduction_(model, interference) {}

ConcLazyAbs::~ConcLazyAbs() = default;

ConcCEGARResult* ConcLazyAbs::reach(ConcProgramAnalysis& analysis,
                                    ConcAbstractState* initial_state) const {
    // A copy for this run: a failed refinement raises it to 2 below, and the configured value
    // stays as it was for the next run.
    std::int32_t heuristics = refinement_heuristics_;
    const double start = vostrel::get_cpu_time();
    stat_.reset();
    // Taken before the search, so that the comparison at the end notices just the undecided
    // answers that came up during this run.
    const std::uint64_t undecided_before = undecided_answers();

    auto* art = new ART();
    ART::ARTNode* root = art->create_node(initial_state);
    art->set_root(root);
    // UNKNOWN with complete set is the state of a running search. A concrete counterexample turns
    // it into NOT_SAFE and an emptied work list into SAFE; the other ways to return a result clear
    // complete and leave UNKNOWN.
    auto* result = new ConcCEGARResult(art, ConcCEGARResult::UNKNOWN, nullptr, true);
    assert(root->mark() == ART::ARTNode::UNMARKED && "root.mark() == ART::ARTNode::UNMARKED");
    auto* work_list = new work_list_t();
    art->register_work_list(work_list);
    work_list->push_back(root);

    // Until the run ends, an error of the library frees the result with its tree and the
    // counterexample in hand.
    UnfinishedSearch<ConcCEGARResult, CEx> unfinished(result);
    auto done = [&unfinished](ConcCEGARResult* finished) { return unfinished.finish(finished); };
    const auto keep_cex = [result](CEx* cex) {
        // The result owns its counterexample: a former one is freed, unless it is the very object
        // being kept.
        if (result->cex != cex) {
            delete result->cex;
        }
        result->cex = cex;
    };
    // The counterexample being refined when the time limit struck is dropped.
    const auto time_out = [&]() {
        Logger::log << "LazyAbs: Timeout." << Logger::end;
        result->complete = false;
        work_list->clear();
        // in_hand is null unless a counterexample is being worked on, and deleting null does
        // nothing, so this also serves a timeout during an expansion.
        delete unfinished.in_hand;
        return done(result);
    };

    // An abstraction or a kernel step stopped by the time limit ends the search as the poll
    // does: whatever it left undone, the tree proves nothing.
    SearchDeadline deadline(start, time_limit_);
    try {
        while (!work_list->empty()) {
            // The search's deadline (none without a limit), less what ending the run will cost.
            if (vostrel::deadline_passed()) {
                return time_out();
            }
            ART::ARTNode* node = choose_node(*work_list);
            assert(node != nullptr && "node != 0");

            // Asked before the cover checks, because a covered node is not looked at further: an
            // error state covered first would go unreported.
            if (analysis.error_condition()->is_error(*node->state())) {
                Logger::log << Logger::level(1) << "LazyAbs: Build a counter example."
                            << Logger::end;
                const double cex_start = vostrel::get_cpu_time();
                CEx* cex = build_counter_example(*node);
                unfinished.in_hand = cex;
                stat_.cex_count += 1;
                stat_.cex_time += vostrel::get_cpu_time() - cex_start;

                // This has to come before the status test, which takes everything that is not
                // SPURIOUS for a real error.
                if (cex->undecided()) {
                    // No verdict on the path: it can be neither reported nor refined away. The
                    // reason for "Unknown." is shown whatever the verbosity.
                    Logger::log << "LazyAbs: The solver decides neither the feasibility nor the "
                                   "infeasibility of the counter example (a constraint beyond its "
                                   "arithmetic): the search stops."
                                << Logger::end;
                    result->complete = false;
                    work_list->clear();
                    keep_cex(cex);
                    return done(result);
                }
                if (cex->status() != CEx::SPURIOUS) {
                    Logger::log << Logger::level(1)
                                << "LazyAbs: Counter-example is concrete (not spurious)."
                                << Logger::end;
                    result->status = ConcCEGARResult::NOT_SAFE;
                    work_list->clear();
                    keep_cex(cex);
                    return done(result);
                }
                Logger::log << Logger::level(1)
                            << "LazyAbs: Counter example is abstract (spurious)." << Logger::end;
                Logger::log << Logger::level(3) << "LazyAbs: Print counter-example \n"
                            << *cex << Logger::end;
                Logger::log << Logger::level(1) << "LazyAbs: Do refinement." << Logger::end;

                const double refinement_start = vostrel::get_cpu_time();
                // A failed refinement restarts the tree first; only then do the path's predicates
                // become global ones.
                refiner().set_global_last_resort(heuristics == 2);
                const bool ok = do_refinement(analysis, *cex);
                stat_.refinement_count += 1;
                stat_.refinement_time += vostrel::get_cpu_time() - refinement_start;

                if (ok) {
                    Logger::log << Logger::level(1) << "LazyAbs: Refinement succeeds"
                                << Logger::end;
                    Logger::log << Logger::level(1) << "LazyAbs: Refine ART." << Logger::end;
                } else {
                    Logger::log << Logger::level(1) << "LazyAbs: Refinement fails." << Logger::end;
                    // The value 2 is never lowered within a run. The first failure from 0 or 1
                    // restarts the tree, and a failure after that ends the search; with 2
                    // configured from the start, the first failure already does.
                    if (heuristics == 2) {
                        Logger::log << Logger::level(1) << "LazyAbs: Quit due to failed refinement."
                                    << Logger::end;
                        // The reason for "Unknown.", whatever the verbosity.
                        Logger::log << "LazyAbs: No predicate refutes the spurious counter example "
                                       "twice in a row: the search stops."
                                    << Logger::end;
                        result->complete = false;
                        work_list->clear();
                        keep_cex(cex);
                        return done(result);
                    }
                    Logger::log << Logger::level(1) << "LazyAbs: Refine ART." << Logger::end;
                    heuristics = 2;
                }
                refine_art(*art, ARTRefinement{heuristics}, analysis, *cex, *work_list);
                // Freed only now because the repair still reads its path. in_hand is cleared with
                // it, since time_out would otherwise delete the same object again.
                delete cex;
                unfinished.in_hand = nullptr;
                continue;
            }

            bool covered = false;
            std::int32_t level = 1;
            // The cycle check goes first, and only while a reduction is switched on: without one,
            // no step is left out that a cycle could put off for ever.
            if ((por_enabled() || sleep_sets_enabled()) &&
                is_po_reduce_cycle_detected(*node, analysis)) {
                Logger::log << Logger::level(2) << "LazyAbs: ART node " << node->id()
                            << " forms a cycle, enforce cycle requirement." << Logger::end;
                enforce_cycle_requirement(*node, analysis, *work_list);
                covered = true;
                level = 2;
            } else if (const ART::ARTNode* covering =
                           covering_node(*node, analysis, *art, *work_list)) {
                covered = true;
                keep_cover_acyclic(*node, *covering, analysis, *work_list);
                if (sleep_sets_enabled()) {
                    note_cover_deferral(*node, *covering);
                }
            }
            if (covered) {
                Logger::log << Logger::level(level) << "LazyAbs: ART node " << node->id()
                            << " is covered." << Logger::end;
                // The stamp records when the cover was found; uncover_leaves compares it with the
                // stamp of a repaired node to tell whether the cover may rest on it.
                node->mark_stamped(ART::ARTNode::COVERED);
            } else {
                Logger::log << Logger::level(1) << "LazyAbs: Expand node " << node->id() << " "
                            << node->state()->conc_location().to_string() << Logger::end;
                expand_node(*node, analysis, *work_list);
            }
        }
    } catch (const BrannocError& error) {
        deadline.caught(error);
        return time_out();
    } catch (const vostrel::TimeLimitReached&) {
        return time_out();
    } catch (const std::bad_alloc&) {
        unfinished.abandon();
        throw;
    }
    if (result->status == ConcCEGARResult::UNKNOWN) {
        if (undecided_answers() != undecided_before) {
            // A check the solver left open may have pruned a reachable state.
            Logger::log << "LazyAbs: A solver check on the way was undecided (a constraint beyond "
                           "its arithmetic): the tree proves nothing."
                        << Logger::end;
            result->complete = false;
        } else {
            result->status = ConcCEGARResult::SAFE;
        }
    }
    return done(result);
}

std::vector<ConcLazyAbs::edge_list_t>
ConcLazyAbs::interaction_edge_choices(const BIPInteraction& interaction,
                                      const ConcLoc& location) const {
    const CFA* connector = interaction.cfa();
    if (connector != nullptr && connector->nodes().size() == 2) {
        assert(connector->entry()->out_degree() == 1 && "entry_node.out_degree() == 1");
        assert(*connector->entry()->out_edges().begin() != nullptr && "entry_edge != 0");
    }
    for (const auto& pair : interaction.ports()) {
        const CFANode* temp_cfa_node = location.location(*Symbol::symbol(pair->component_name()));
        assert(temp_cfa_node != nullptr && "temp_cfa_node != 0");
        (void)temp_cfa_node;
    }
    return ReducedSets::interaction_edge_choices(interaction, location);
}

// Counts and times each transfer, including those whose result is empty and those made by
// recompute_state while the tree is repaired. The caller owns the state returned.
ConcAbstractState* ConcLazyAbs::timed_transfer(const ConcAbstractState& state, edge_list_t& edges,
                                               const ConcProgramAnalysis& analysis) const {
    const double start = vostrel::get_cpu_time();
    ConcAbstractState* post = analysis.transfer_relation()->transfer(state, edges);
    stat_.transfer_count += 1;
    stat_.transfer_time += vostrel::get_cpu_time() - start;
    return post;
}

// Returns null for an empty successor, which is freed here; otherwise the caller owns the state
// and hands it to the tree through add_step_child.
ConcAbstractState* ConcLazyAbs::successor(const ART::ARTNode& node, edge_list_t& edges,
                                          const ConcAbstractState& bottom,
                                          const ConcProgramAnalysis& analysis,
                                          const char* bottom_message) const {
    ConcAbstractState* post = timed_transfer(*node.state(), edges, analysis);
    if (!is_bottom(*post, bottom, analysis)) {
        return post;
    }
    Logger::log << Logger::level(2) << bottom_message << Logger::end;
    delete post;
    return nullptr;
}

// The edges are stored under the child's key because recompute_state reads them back when a repair
// needs the child's state again. The interaction alone would not do as the key: one interaction
// can have a child for each choice of edges.
ART::ARTNode* ConcLazyAbs::add_step_child(ART::ARTNode& node, const ART::ChildKey& key,
                                          ConcAbstractState* post, const edge_list_t& edges) {
    ART::ARTNode* child = node.add_child(key, post);
    for (const CFAEdge* edge : edges) {
        node.add_transition(key, edge);
    }
    return child;
}

bool ConcLazyAbs::is_bottom(const ConcAbstractState& state, const ConcAbstractState& bottom,
                            const ConcProgramAnalysis& analysis) const {
    return analysis.domain()->state_order()->subseteq(state, bottom);
}

void ConcLazyAbs::expand_interactions(ART::ARTNode& node, const interaction_list& interactions,
                                      const ConcProgramAnalysis& analysis, bool sleep_sets,
                                      std::vector<ART::ARTNode*>& made) const {
    std::unique_ptr<ConcAbstractState> bottom(analysis.domain()->bottom());
    const ConcLoc& location = node.state()->conc_location();
    for (BIPInteraction* interaction : interactions) {
        // A child inherits a sleep set as large as the node's: many children take long. The
        // children made so far are in the tree.
        vostrel::poll_deadline();
        Logger::log << Logger::level(2) << "LazyAbs: Compute post image of interaction "
                    << interaction->name() << Logger::end;
        // The index of the choice is part of the child's key, and an empty successor leaves a gap:
        // when the second of three choices is empty, the children have the indices 0 and 2.
        std::vector<edge_list_t> choices = interaction_edge_choices(*interaction, location);
        for (std::size_t choice = 0; choice < choices.size(); ++choice) {
            edge_list_t& edges = choices[choice];
            ConcAbstractState* post =
                successor(node, edges, *bottom, analysis,
                          "LazyAbs: Successor abstract state of this interaction is bottom");
            if (post == nullptr) {
                continue;
            }
            ART::ARTNode* child =
                add_step_child(node, ART::ChildKey{interaction, choice}, post, edges);
            // The full expansions pass false and leave the children's sleep sets alone; wake_up
            // passes false because it sets them itself afterwards.
            if (sleep_sets) {
                reduction_.propagate_sleep_set(node, *child, *interaction);
            }
            made.push_back(child);
        }
    }
}

std::vector<ART::ARTNode*>
ConcLazyAbs::expand_internal_edges(ART::ARTNode& node, const edge_set_t& internal_edges,
                                   const ConcProgramAnalysis& analysis) const {
    std::vector<ART::ARTNode*> made;
    std::unique_ptr<ConcAbstractState> bottom(analysis.domain()->bottom());
    edge_list_t initialization;
    std::vector<edge_list_t> alone;
    // Initialisation edges end up together in one step and each other edge in a step of its own:
    // for initialisation edges a and b and other edges c and d, the steps are {a, b}, {c} and {d}.
    for (const CFAEdge* edge : internal_edges) {
        if (ReducedSets::is_initialization(*edge)) {
            initialization.push_back(edge);
        } else {
            alone.push_back(edge_list_t{edge});
        }
    }
    // The components start together: one step takes every initialisation edge.
    if (!initialization.empty()) {
        alone.insert(alone.begin(), initialization);
    }
    for (edge_list_t& edges : alone) {
        Logger::log << Logger::level(2)
                    << "LazyAbs: Compute post image of initialization transitions. " << Logger::end;
        ConcAbstractState* post =
            successor(node, edges, *bottom, analysis,
                      "LazyAbs: Successor abstract state of initializations is bottom. ");
        if (post == nullptr) {
            continue;
        }
        // Each step gets an interaction object of its own. The index is 0 throughout, so it is
        // this object that tells two internal children of the same node apart.
        auto* internal = new BIPInteraction(ART::internal_interaction_name);
        made.push_back(add_step_child(node, ART::ChildKey{internal, 0}, post, edges));
    }
    return made;
}

// The persistent set supplies the candidates and the sleep set then thins them out, so the order
// of these calls is fixed. What the reduction leaves out is recorded on the node before any child
// exists, for the checks that a later cover performs.
void ConcLazyAbs::expand_node(ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                              work_list_t& work_list) const {
    interaction_list candidates;
    edge_set_t internal_edges;
    persistent_set(node, candidates, internal_edges, analysis);
    // Kept for keep_cover_acyclic, which has to add steps to this node if one of its children is
    // covered by a node expanded earlier. A fully expanded node leaves nothing out, so the
    // question is not asked.
    node.set_ignores_relevant(
        !node.fully_expanded() &&
        reduction_.ignores_relevant(node, candidates, internal_edges, &analysis));
    // covering_node and enforce_cycle_requirement look for this record: a node that has it can
    // still cover another by waking what it held back.
    node.record_expansion_sleep_set(reduction_.held_back(node));
    interaction_list to_expand;
    reduction_.filter_sleep_set(node, candidates, to_expand, counters());
    if (to_expand.empty() && internal_edges.empty()) {
        // A set wholly asleep would leave the node without successors, and the steps it left
        // out with no node to wait at: the node is expanded as without sleep sets.
        to_expand = candidates;
    }

    std::vector<ART::ARTNode*> made;
    // Sleep sets are kept only while they filter: unused, they would cost every pair of siblings.
    expand_interactions(node, to_expand, analysis, sleep_sets_enabled(), made);
    expand_internal_edges(node, internal_edges, analysis);
    add_children_to_work_list(node, work_list, analysis);
    // Marked last, because covering_node accepts EXPANDED nodes as covers and this one has its
    // successors only now.
    node.mark_stamped(ART::ARTNode::EXPANDED);
}

void ConcLazyAbs::persistent_set(ART::ARTNode& node, interaction_list& out,
                                 edge_set_t& internal_edges,
                                 const ConcProgramAnalysis& analysis) const {
    reduction_.persistent_set(node, out, internal_edges, counters(), &analysis);
}

void ConcLazyAbs::interact_with_interaction(const BIPInteraction& interaction,
                                            std::vector<BIPInteraction*>& out) const {
    reduction_.interact_with_interaction(interaction, out);
}

bool ConcLazyAbs::is_po_reduce_cycle_detected(const ART::ARTNode& node,
                                              const ConcProgramAnalysis& analysis) const {
    return reduction_.is_po_reduce_cycle_detected(node, analysis);
}

void ConcLazyAbs::enforce_cycle_requirement(ART::ARTNode& node, ConcProgramAnalysis& analysis,
                                            work_list_t& work_list) const {
    // The cycle is opened up at the parent: expanded in full, it can no longer put a step off each
    // time round the loop. The node itself stays unexpanded, and reach marks it COVERED
    // afterwards.
    ART::ARTNode* pred_node = node.parent();
    assert(pred_node != nullptr && "pred_node != 0");
    // Found before the expansion below, which excuses the cycle.
    ART::ARTNode* closing = reduction_.unguarded_cycle(node, analysis);
    fully_expand_node(*pred_node, analysis, work_list);
    if (closing != nullptr && sleep_sets_enabled()) {
        note_cover_deferral(node, *closing);
    }
    // The node is covered by the ancestor that closes the cycle, which first wakes up what its
    // sleep set held back and the node's does not.
    if (closing != nullptr && sleep_sets_enabled() && closing->has_expansion_sleep_set() &&
        !closing->sleep_set_allows_cover(node)) {
        wake_up(*closing, node, analysis, work_list);
    }
}

void ConcLazyAbs::fully_expand_node(ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                                    work_list_t& work_list) const {
    interaction_list candidates;
    edge_set_t internal_edges;
    reduction_.fully_expand_candidates(node, candidates, internal_edges);
    std::vector<ART::ARTNode*> made;
    expand_interactions(node, candidates, analysis, false, made);
    for (ART::ARTNode* child : expand_internal_edges(node, internal_edges, analysis)) {
        made.push_back(child);
    }
    // Only the children made here are queued. The node may have others from its reduced expansion,
    // and those were queued when they were made.
    add_nodes_to_work_list(made, work_list, analysis);
    node.mark_stamped(ART::ARTNode::EXPANDED);
    reduction_.note_full_expansion(node, counters());
}

// Covers found after the node was stamped may rest on it or on its descendants, so those leaves go
// back to be checked again. With a node stamped 8, a leaf covered at 5 stays covered and one
// covered at 11 is queued.
void ConcLazyAbs::uncover_leaves(ART& art, const ART::ARTNode& node, work_list_t& work_list) const {
    std::vector<ART::ARTNode*> uncovered;
    for (ART::ARTNode* leaf : art.leaves()) {
        if (leaf->mark() == ART::ARTNode::COVERED && leaf->stamp() > node.stamp()) {
            uncovered.push_back(leaf);
        }
    }
    for (ART::ARTNode* leaf : uncovered) {
        leaf->unmark();
        work_list.push_back(leaf);
    }
}

// More than a question: covering_node may wake interactions of the node it finds, which can add
// children to the tree and entries to the work list.
bool ConcLazyAbs::is_covered(const ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                             const ART& art, work_list_t& work_list) const {
    return covering_node(node, analysis, art, work_list) != nullptr;
}

void ConcLazyAbs::keep_cover_acyclic(const ART::ARTNode& node, const ART::ARTNode& covering,
                                     const ConcProgramAnalysis& analysis,
                                     work_list_t& work_list) const {
    ART::ARTNode* parent = node.parent();
    // Nothing is needed without partial-order reduction, for the root, when the parent leaves out
    // nothing relevant, or when the covering node was stamped after the parent. With the parent at
    // 12, a covering node at 15 ends here; one at 9 may lead back to the parent, and the loop
    // could then put off the parent's missing steps for ever.
    if (!por_enabled() || parent == nullptr || parent->fully_expanded() ||
        !parent->ignores_relevant() || covering.stamp() > parent->stamp()) {
        return;
    }
    Logger::log << Logger::level(2) << "LazyAbs: ART node " << node.id()
                << " is covered by ART node " << covering.id()
                << ", expanded before its parent: the parent takes every step the target may "
                   "depend on."
                << Logger::end;
    interaction_list candidates;
    edge_set_t internal_edges;
    reduction_.relevant_candidates(*parent, candidates, internal_edges);
    std::vector<ART::ARTNode*> made;
    expand_interactions(*parent, candidates, analysis, false, made);
    for (ART::ARTNode* child : expand_internal_edges(*parent, internal_edges, analysis)) {
        made.push_back(child);
    }
    add_nodes_to_work_list(made, work_list, analysis);
    // Cleared so that the next covered child of this parent does not add the same steps again.
    parent->set_ignores_relevant(false);
}

const ART::ARTNode* ConcLazyAbs::covering_node(const ART::ARTNode& node,
                                               const ConcProgramAnalysis& analysis, const ART& art,
                                               work_list_t& work_list) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return nullptr;
    }
    Logger::log << Logger::level(2) << "LazyAbs: Check coverage ART node " << node.id() << "."
                << Logger::end;
    // Candidates come from the nodes filed under an equal location, so entailment is not asked
    // between states at different control nodes.
    const auto found = art.loc_nodes().find(location);
    if (found == art.loc_nodes().end() || found->second == nullptr) {
        return nullptr;
    }
    for (ART::ARTNode* other : *found->second) {
        if (other == &node || other->mark() != ART::ARTNode::EXPANDED) {
            continue;
        }
        const bool sleep_allows = !sleep_sets_enabled() || other->sleep_set_allows_cover(node);
        // A sleep set that stands in the way can be woken only if the expansion recorded one;
        // otherwise this node is no candidate.
        if (!sleep_allows && !other->has_expansion_sleep_set()) {
            continue;
        }
        Logger::log << Logger::level(3) << "LazyAbs: - Check entailment against ART node "
                    << other->id() << Logger::end;
        if (!analysis.stop_operator()->should_stop(*node.state(), *other->state())) {
            continue;
        }
        // Woken only once the entailment holds, since the steps would be wasted on a node that
        // covers nothing. The method returns straight after, so the walk does not go on over a
        // list that new children may have joined.
        if (!sleep_allows) {
            wake_up(*other, node, analysis, work_list);
        }
        return other;
    }
    return nullptr;
}

void ConcLazyAbs::wake_up(ART::ARTNode& covering, const ART::ARTNode& covered,
                          const ConcProgramAnalysis& analysis, work_list_t& work_list) const {
    interaction_list woken;
    reduction_.wake_up(covering, covered, woken);
    Logger::log << Logger::level(2) << "LazyAbs: ART node " << covering.id() << " covers ART node "
                << covered.id() << " once it expands " << woken.size()
                << " interactions of its sleep set." << Logger::end;
    std::vector<ART::ARTNode*> made;
    interaction_list before;
    // The interactions are woken one by one, and each child's sleep set is computed from those
    // done before it: with a, b and c woken in this order, the call for a sees an empty `before`
    // and the call for c sees a and b. An interaction joins the sleep set only after its own
    // children are made.
    for (BIPInteraction* interaction : woken) {
        std::vector<ART::ARTNode*> children;
        expand_interactions(covering, interaction_list{interaction}, analysis, false, children);
        for (ART::ARTNode* child : children) {
            reduction_.woken_sleep_set(covering, before, *interaction, *child);
            made.push_back(child);
        }
        covering.sleep_set().insert(interaction);
        before.push_back(interaction);
    }
    add_nodes_to_work_list(made, work_list, analysis);
}

// Replays the child's recorded edges from the parent's present state. A parent therefore has to be
// brought up to date before its children, and the root, having no parent, must not be passed. The
// edges are copied because the transfer takes a list it may change.
ConcAbstractState* ConcLazyAbs::recompute_state(const ART::ARTNode& child,
                                                const ConcProgramAnalysis& analysis) const {
    const ART::edges_t* temp_edges = child.incoming_transitions();
    assert(temp_edges != nullptr && "temp_edges != 0");
    edge_list_t edges(temp_edges->begin(), temp_edges->end());
    return timed_transfer(*child.parent()->state(), edges, analysis);
}

void ConcLazyAbs::refine_art(ART& art, const ARTRefinement& refinement,
                             const ConcProgramAnalysis& analysis, CEx& cex,
                             work_list_t& work_list) const {
    // 0 keeps the subtree, 1 removes it, and anything else, such as the 2 that reach sets after a
    // failed refinement, restarts from the root. The restart needs neither the analysis nor the
    // counterexample.
    switch (refinement.heuristics) {
    case 0:
        refine_keep_subtree(art, analysis, cex, work_list);
        break;
    case 1:
        refine_remove_subtree(art, analysis, cex, work_list);
        break;
    default:
        refine_restart_tree(art, work_list);
        break;
    }
}

void ConcLazyAbs::refine_keep_subtree(ART& art, const ConcProgramAnalysis& analysis, CEx& cex,
                                      work_list_t& work_list) const {
    Logger::log << Logger::level(2) << "LazyAbs: Keep subtrees of ART." << Logger::end;
    ART::ARTNode* bt_point = cex.bt_point();
    assert(bt_point != nullptr && "bt_point != 0");
    Logger::log << Logger::level(2) << "LazyAbs: Backtrack point is ART node " << bt_point->id()
                << "." << Logger::end;
    std::unique_ptr<ConcAbstractState> bottom(analysis.domain()->bottom());
    // The node's state recomputed from its parent's, or null when it is empty.
    const auto restated = [&](const ART::ARTNode& node) -> ConcAbstractState* {
        Logger::log << Logger::level(2) << "LazyAbs: Compute post image of interaction "
                    << (node.interaction() != nullptr ? node.interaction()->name() : "")
                    << Logger::end;
        ConcAbstractState* state = recompute_state(node, analysis);
        if (is_bottom(*state, *bottom, analysis)) {
            delete state;
            return nullptr;
        }
        return state;
    };
    // The backtrack point itself keeps its state, and the repair starts one node further down the
    // path: for index 2 that is node 3.
    ART::ARTNode* first = cex.bt_point_begin() != cex.labels.end()
                              ? cex.node_at(static_cast<std::size_t>(cex.bt_point_index()) + 1)
                              : nullptr;
    assert(first != nullptr && "succ_cex_node != 0");
    const ART::ARTNode* uncover_from = bt_point;
    // A reduced expansion that loses a successor is expanded anew: the interactions it left out
    // may be needed without it.
    const bool end_kept = restate_subtree(
        *bt_point, first, cex.end, uncover_from, restated,
        [&](ART::ARTNode& node) { reopen(node, work_list); },
        [&](ART::ARTNode& node) {
            // Taken out of the list before being appended, so a node already waiting there moves
            // to the end instead of standing in it twice.
            art.remove_from_work_lists(node);
            work_list.push_back(&node);
        });
    // reach took the leaf off the list to build the counterexample, so a leaf that survives has to
    // be entered again, or its error would never be rechecked. If it was lost, cex.end must not be
    // touched any more.
    if (end_kept) {
        // The error leaf with its new state is checked again.
        cex.end->unmark();
        if (std::find(work_list.begin(), work_list.end(), cex.end) == work_list.end()) {
            work_list.push_back(cex.end);
        }
    }
    uncover_leaves(art, *uncover_from, work_list);
}

void ConcLazyAbs::refine_remove_subtree(ART& art, const ConcProgramAnalysis& analysis, CEx& cex,
                                        work_list_t& work_list) const {
    Logger::log << Logger::level(2) << "LazyAbs: Remove subtrees of ART." << Logger::end;
    ART::ARTNode* bt_point = cex.bt_point();
    assert(bt_point != nullptr && "bt_point != 0");
    Logger::log << Logger::level(2) << "LazyAbs: Backtrack point is ART node " << bt_point->id()
                << " " << bt_point->state()->conc_location().to_string() << "." << Logger::end;
    std::unique_ptr<ConcAbstractState> bottom(analysis.domain()->bottom());

    const auto lit = cex.bt_point_begin();
    assert(lit != cex.labels.end() && *lit != nullptr && "*lit");
    ART::ARTNode* succ_cex_node = cex.node_at(static_cast<std::size_t>(cex.bt_point_index()) + 1);
    assert(succ_cex_node != nullptr && "succ_cex_node != 0");
    Logger::log << Logger::level(2) << "LazyAbs: Compute post image of interaction "
                << (*lit)->name() << Logger::end;
    // Only this one state is recomputed. If it survives, the nodes below it were still built from
    // the old state, so they are dropped and the node is expanded anew.
    ConcAbstractState* state = recompute_state(*succ_cex_node, analysis);

    const ART::ARTNode* uncover_from;
    const bool stays = !is_bottom(*state, *bottom, analysis);
    // uncover_from must not name the successor here, because it is deleted below. When the
    // successor stays, the backtrack point is unchanged, and covers are in doubt only from the
    // successor's stamp on.
    if (!stays) {
        delete state;
        uncover_from = bt_point;
    } else {
        succ_cex_node->set_abstract_state(state);
        uncover_from = succ_cex_node;
    }
    if (stays) {
        reopen(*succ_cex_node, work_list);
    } else {
        Logger::log << Logger::level(2) << "LazyAbs: Deleting ART starting from ART node "
                    << succ_cex_node->id() << "." << Logger::end;
        delete_subtree_in_time(succ_cex_node);
        // A fully expanded node has its other steps in the tree already, so losing one child calls
        // for nothing new.
        if (!bt_point->fully_expanded()) {
            // As in the keep-subtree repair: the reduced expansion counted on this successor.
            reopen(*bt_point, work_list);
        }
    }
    uncover_leaves(art, *uncover_from, work_list);
}

void ConcLazyAbs::reopen(ART::ARTNode& node, work_list_t& work_list) const {
    // The children are copied out first, because deleting a subtree can change the map being
    // walked.
    std::vector<ART::ARTNode*> children;
    for (const auto& entry : node.children()) {
        children.push_back(entry.second);
    }
    for (ART::ARTNode* child : children) {
        Logger::log << Logger::level(2) << "LazyAbs: Deleting ART starting from ART node "
                    << child->id() << "." << Logger::end;
        delete_subtree_in_time(child);
    }
    node.unmark();
    // The sleep set relied on steps explored in other branches, which the repair may have changed,
    // so the next expansion starts without one.
    node.sleep_set().clear();
    // A node still waiting in the list is not entered twice.
    if (std::find(work_list.begin(), work_list.end(), &node) == work_list.end()) {
        work_list.push_back(&node);
    }
}

// The root keeps its state, which comes from the caller and not from a transfer, so nothing is
// recomputed. With everything below it gone, there is no covered leaf left to requeue, hence no
// call of uncover_leaves.
void ConcLazyAbs::refine_restart_tree(ART& art, work_list_t& work_list) const {
    Logger::log << Logger::level(2) << "LazyAbs: Restart ART." << Logger::end;
    ART::ARTNode* root = art.root();
    std::vector<ART::ARTNode*> children;
    for (const auto& entry : root->children()) {
        children.push_back(entry.second);
    }
    for (ART::ARTNode* child : children) {
        Logger::log << Logger::level(2) << "LazyAbs: Deleting ART starting from ART node "
                    << child->id() << "." << Logger::end;
        delete_subtree_in_time(child);
    }
    root->unmark();
    work_list.push_back(root);
}

} // namespace tarnwick
