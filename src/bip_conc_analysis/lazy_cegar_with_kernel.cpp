/*
 * Supplies default steps for a counterexample-guided search: taking a node, building a
 * counterexample from it, refining the precision and queueing new nodes. Building and refining are
 * delegated to the objects given at construction. Taking and queueing read the same expansion
 * strategy, so the append order suits the end from which nodes are removed.
 */
#include "src/bip_conc_analysis/lazy_cegar_with_kernel.h"

#include <cassert>
#include <ostream>

#include "src/analysis/conc_program_analysis.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_shared_cegar.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/utils/logger.h"

namespace tarnwick {

using vostrel::Logger;

std::string ConcCEGARWithKernelResult::str_status() const {
    return cegar_status_text(status);
}

void ConcCEGARWithKernelResult::print(std::ostream& out) const {
    print_cegar_result(*this, out);
}

std::ostream& operator<<(std::ostream& out, const ConcCEGARWithKernelResult& result) {
    result.print(out);
    return out;
}

ARTWithKernel::ARTNode* ConcLazyCEGARWithKernel::choose_node(work_list_t& work_list) const {
    return take_next_node(work_list, node_expansion_strategy_);
}

CExWithKernel* ConcLazyCEGARWithKernel::build_counter_example(ARTWithKernel::ARTNode& node) const {
    CExWithKernel* cex = cex_builder_->build_cex(node);
    assert(cex != nullptr && "cex != 0");
    return cex;
}

// The refiner receives the analysis's own precision by reference, so that pointer must be set; its
// verdict is returned unchanged.
bool ConcLazyCEGARWithKernel::do_refinement(ConcProgramAnalysis& analysis,
                                            CExWithKernel& cex) const {
    return refiner_->refine(cex, *analysis.precision());
}

namespace {

using keyed_node_t = std::pair<ARTWithKernel::ARTNode*, std::uint64_t>;

std::uint64_t priority_key(const ARTWithKernel::ARTNode& node,
                           const ConcProgramAnalysis& analysis) {
    // The error test runs first and dereferences the state, so even a node without a label needs
    // one.
    if (analysis.error_condition()->is_error(*node.state()) || node.label() == nullptr) {
        return 0;
    }
    return node.label()->id;
}

} // namespace

void ConcLazyCEGARWithKernel::add_children_to_work_list(ARTWithKernel::ARTNode& node,
                                                        work_list_t& work_list,
                                                        const ConcProgramAnalysis& analysis) const {
    std::vector<ARTWithKernel::ARTNode*> children;
    for (const auto& entry : node.children()) {
        children.push_back(entry.second);
    }
    add_nodes_to_work_list(children, work_list, analysis);
}

void ConcLazyCEGARWithKernel::add_nodes_to_work_list(
    const std::vector<ARTWithKernel::ARTNode*>& nodes, work_list_t& work_list,
    const ConcProgramAnalysis& analysis) const {
    std::vector<keyed_node_t> keyed;
    for (ARTWithKernel::ARTNode* node : nodes) {
        keyed.emplace_back(node, priority_key(*node, analysis));
    }
    // Siblings keyed 5, 0 and 3 are appended as 0, 3, 5 under BFS, which takes from the front, and
    // as 5, 3, 0 under DFS, which takes from the back, so key 0 leads its siblings either way.
    append_keyed_by_priority<PriorityNodeComp>(keyed, work_list, node_expansion_strategy_ == 0);
}

} // namespace tarnwick
