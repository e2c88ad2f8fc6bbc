#include "src/bip_conc_analysis/conc_lazy_cegar.h"

#include <cassert>
#include <ostream>
#include <queue>

#include "src/analysis/conc_program_analysis.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/cex_builder.h"
#include "src/bip_conc_analysis/pred_abs_refiner.h"
#include "src/cfa/interaction.h"
#include "src/utils/logger.h"

namespace tarnwick {

using vostrel::Logger;

std::string ConcCEGARResult::str_status() const {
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
        return "";
    }
}

void ConcCEGARResult::print(std::ostream& out) const {
    out << "Status : " << str_status() << std::endl;
    if (art != nullptr) {
        out << "ART size : " << art->size() << std::endl;
        out << "Total number of nodes being created: " << art->created() << std::endl;
        out << "Total number of nodes being remvoed: " << art->removed() << std::endl;
    }
    const bool decided = status != UNKNOWN && status != OUT_OF_TIME && status != OUT_OF_MEMORY;
    out << "Search completeness : " << (complete && decided ? "yes" : "no") << std::endl;
}

std::ostream& operator<<(std::ostream& out, const ConcCEGARResult& result) {
    result.print(out);
    return out;
}

ART::ARTNode* ConcLazyCEGAR::choose_node(work_list_t& work_list) const {
    if (work_list.empty()) {
        return nullptr;
    }
    ART::ARTNode* node;
    if (node_expansion_strategy_ != 0) {
        node = work_list.back();
        work_list.pop_back();
    } else {
        node = work_list.front();
        work_list.pop_front();
    }
    return node;
}

CEx* ConcLazyCEGAR::build_counter_example(ART::ARTNode& node) const {
    CEx* cex = cex_builder_->build_cex(node);
    assert(cex != nullptr && "cex != 0");
    return cex;
}

bool ConcLazyCEGAR::do_refinement(ConcProgramAnalysis& analysis, CEx& cex) const {
    return refiner_->refine(cex, *analysis.precision());
}

void ConcLazyCEGAR::append_by_priority(std::vector<key_node_t>& keyed,
                                       work_list_t& work_list) const {
    std::priority_queue<key_node_t, std::vector<key_node_t>, PriorityNodeComp> heap(
        PriorityNodeComp(node_expansion_strategy_ == 0));
    for (const key_node_t& entry : keyed) {
        heap.push(entry);
    }
    if (heap.empty()) {
        return;
    }
    Logger::log << Logger::level(3)
                << "LazyCEGAR: Add new ART nodes in the following order: " << Logger::end;
    while (!heap.empty()) {
        ART::ARTNode* node = heap.top().first;
        heap.pop();
        Logger::log << Logger::level(3) << "LazyCEGAR: - ART node " << node->id() << "."
                    << Logger::end;
        work_list.push_back(node);
    }
}

void ConcLazyCEGAR::add_children_to_work_list(ART::ARTNode& node, work_list_t& work_list,
                                              const ConcProgramAnalysis& analysis) const {
    std::vector<key_node_t> keyed;
    const ConcErrorCondition& error = *analysis.error_condition();
    for (const auto& entry : node.children()) {
        ART::ARTNode* child = entry.second;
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
        std::uint64_t key = 0;
        if (!error.is_error(*node->state()) && node->interaction() != nullptr) {
            key = node->interaction()->id();
        }
        keyed.emplace_back(node, key);
    }
    append_by_priority(keyed, work_list);
}

} // namespace tarnwick
