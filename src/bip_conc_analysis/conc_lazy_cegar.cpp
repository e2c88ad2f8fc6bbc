/*
 * Supplies the steps a lazy abstraction loop over a tree of abstract states is built from: taking
 * the next node off the work list, turning a node into a counterexample, refining with it, and
 * queueing new nodes. Queueing pairs each node with a numeric key first, then merges the whole
 * batch into the work list under the same expansion strategy that later governs which node is
 * taken.
 */
#include "src/bip_conc_analysis/conc_lazy_cegar.h"

#include <cassert>
#include <ostream>

#include "src/analysis/conc_program_analysis.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/cex_builder.h"
#include "src/bip_conc_analysis/conc_shared_cegar.h"
#include "src/bip_conc_analysis/pred_abs_refiner.h"
#include "src/cfa/interaction.h"
#include "src/utils/logger.h"

namespace tarnwick {

using vostrel::Logger;

std::string ConcCEGARResult::str_status() const {
    return cegar_status_text(status);
}

void ConcCEGARResult::print(std::ostream& out) const {
    print_cegar_result(*this, out);
}

std::ostream& operator<<(std::ostream& out, const ConcCEGARResult& result) {
    result.print(out);
    return out;
}

ART::ARTNode* ConcLazyCEGAR::choose_node(work_list_t& work_list) const {
    return take_next_node(work_list, node_expansion_strategy_);
}

// The assertion disappears when NDEBUG is defined, so in such builds a null from the builder would
// reach the caller.
CEx* ConcLazyCEGAR::build_counter_example(ART::ARTNode& node) const {
    CEx* cex = cex_builder_->build_cex(node);
    assert(cex != nullptr && "cex != 0");
    return cex;
}

bool ConcLazyCEGAR::do_refinement(ConcProgramAnalysis& analysis, CEx& cex) const {
    return refiner_->refine(cex, *analysis.precision());
}

// Strategy 0 is passed on as a flag, so changing the strategy numbering affects this call as well
// as `choose_node`.
void ConcLazyCEGAR::append_by_priority(std::vector<key_node_t>& keyed,
                                       work_list_t& work_list) const {
    append_keyed_by_priority<PriorityNodeComp>(keyed, work_list, node_expansion_strategy_ == 0);
}

void ConcLazyCEGAR::add_children_to_work_list(ART::ARTNode& node, work_list_t& work_list,
                                              const ConcProgramAnalysis& analysis) const {
    std::vector<key_node_t> keyed;
    const ConcErrorCondition& error = *analysis.error_condition();
    for (const auto& entry : node.children()) {
        ART::ARTNode* child = entry.second;
        // An error state overrides the interaction: a child reached by interaction 7 gets key 7,
        // but key 0 if its state is an error. The child key must hold an interaction here, as it
        // is dereferenced unchecked.
        const std::uint64_t key =
            error.is_error(*child->state()) ? 0 : entry.first.interaction->id();
        keyed.emplace_back(child, key);
    }
    append_by_priority(keyed, work_list);
}

void ConcLazyCEGAR::add_nodes_to_work_list(const std::vector<ART::ARTNode*>& nodes,
                                           work_list_t& work_list,
                                           const ConcProgramAnalysis& analysis) const {
    std::vector<key_node_t> keyed;
    const ConcErrorCondition& error = *analysis.error_condition();
    for (ART::ARTNode* node : nodes) {
        // Key 0 is shared by error states and by nodes that have no interaction, which this
        // variant accepts.
        std::uint64_t key = 0;
        if (!error.is_error(*node->state()) && node->interaction() != nullptr) {
            key = node->interaction()->id();
        }
        keyed.emplace_back(node, key);
    }
    append_by_priority(keyed, work_list);
}

} // namespace tarnwick
