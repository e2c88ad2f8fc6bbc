#include "src/bip_conc_analysis/lazy_cegar_with_kernel.h"

#include <cassert>
#include <ostream>
#include <queue>

#include "src/analysis/conc_program_analysis.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/utils/logger.h"

namespace tarnwick {

using vostrel::Logger;

std::string ConcCEGARWithKernelResult::str_status() const {
    switch (status) {
    case NOT_SAFE:
        return "Not safe.";
    case SAFE:
        return "Safe.";
    case UNKNOWN:
        return "Unknown.";
    case OUT_OF_TIME:
        return "Out of time.";
    case OUT_OF_MEMORY:
        return "Out of memory.";
    default:
        return std::string();
    }
}

void ConcCEGARWithKernelResult::print(std::ostream& out) const {
    out << "Status : " << str_status() << std::endl;
    if (art != nullptr) {
        out << "ART size : " << art->size() << std::endl;
        out << "Total number of nodes being created: " << art->created() << std::endl;
        out << "Total number of nodes being remvoed: " << art->removed() << std::endl;
    }
    const bool decided = status != UNKNOWN && status != OUT_OF_TIME && status != OUT_OF_MEMORY;
    out << "Search completeness : " << (complete && decided ? "yes" : "no") << std::endl;
}

std::ostream& operator<<(std::ostream& out, const ConcCEGARWithKernelResult& result) {
    result.print(out);
    return out;
}

ARTWithKernel::ARTNode* ConcLazyCEGARWithKernel::choose_node(work_list_t& work_list) const {
    if (work_list.empty()) {
        return nullptr;
    }
    ARTWithKernel::ARTNode* node;
    if (node_expansion_strategy_ != 0) {
        node = work_list.back();
        work_list.pop_back();
    } else {
        node = work_list.front();
        work_list.pop_front();
    }
    return node;
}

CExWithKernel* ConcLazyCEGARWithKernel::build_counter_example(ARTWithKernel::ARTNode& node) const {
    CExWithKernel* cex = cex_builder_->build_cex(node);
    assert(cex != nullptr && "cex != 0");
    return cex;
}

bool ConcLazyCEGARWithKernel::do_refinement(ConcProgramAnalysis& analysis,
                                            CExWithKernel& cex) const {
    return refiner_->refine(cex, *analysis.precision());
}

namespace {

using keyed_node_t = std::pair<ARTWithKernel::ARTNode*, std::uint64_t>;

std::uint64_t priority_key(const ARTWithKernel::ARTNode& node,
                           const ConcProgramAnalysis& analysis) {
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
    std::priority_queue<keyed_node_t, std::vector<keyed_node_t>, PriorityNodeComp> heap(
        PriorityNodeComp(node_expansion_strategy_ == 0));
    for (ARTWithKernel::ARTNode* node : nodes) {
        heap.push({node, priority_key(*node, analysis)});
    }
    if (heap.empty()) {
        return;
    }
    Logger::log << Logger::level(3)
                << "LazyCEGAR: Add new ART nodes in the following order: " << Logger::end;
    while (!heap.empty()) {
        ARTWithKernel::ARTNode* node = heap.top().first;
        heap.pop();
        Logger::log << Logger::level(3) << "LazyCEGAR: - ART node " << node->id() << "."
                    << Logger::end;
        work_list.push_back(node);
    }
}

} // namespace tarnwick
