#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_CEGAR_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_CEGAR_H

#include <cstdint>
#include <ostream>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "src/utils/logger.h"

namespace tarnwick {

// The text of a reachability status: 0 not safe, 1 safe, 2 unknown, 3 out of time,
// 4 out of memory; empty for any other value.
inline std::string cegar_status_text(std::int32_t status) {
    switch (status) {
    case 0:
        return "Not safe.";
    case 1:
        return "Safe.";
    case 2:
        return "Unknown.";
    case 3:
        return "Out of time.";
    case 4:
        return "Out of memory.";
    default:
        return std::string();
    }
}

// Status, tree counters (when there is a tree) and search completeness, one per line.
template <class Result> void print_cegar_result(const Result& result, std::ostream& out) {
    out << "Status : " << result.str_status() << std::endl;
    if (result.art != nullptr) {
        out << "ART size : " << result.art->size() << std::endl;
        out << "Total number of nodes being created: " << result.art->created() << std::endl;
        out << "Total number of nodes being remvoed: " << result.art->removed() << std::endl;
    }
    const bool decided = result.status != Result::UNKNOWN && result.status != Result::OUT_OF_TIME &&
                         result.status != Result::OUT_OF_MEMORY;
    out << "Search completeness : " << (result.complete && decided ? "yes" : "no") << std::endl;
}

// Removes and returns the next node: the back under DFS (strategy not 0), the front under
// BFS; null when the list is empty.
template <class WorkList>
typename WorkList::value_type take_next_node(WorkList& work_list, std::int32_t strategy) {
    if (work_list.empty()) {
        return nullptr;
    }
    typename WorkList::value_type node;
    if (strategy != 0) {
        node = work_list.back();
        work_list.pop_back();
    } else {
        node = work_list.front();
        work_list.pop_front();
    }
    return node;
}

// Pushes the keyed nodes through the strategy's heap onto the back of the list, logging
// the order.
template <class Comp, class Node, class WorkList>
void append_keyed_by_priority(const std::vector<std::pair<Node*, std::uint64_t>>& keyed,
                              WorkList& work_list, bool bfs) {
    using vostrel::Logger;
    std::priority_queue<std::pair<Node*, std::uint64_t>,
                        std::vector<std::pair<Node*, std::uint64_t>>, Comp>
        heap{Comp(bfs)};
    for (const auto& entry : keyed) {
        heap.push(entry);
    }
    if (heap.empty()) {
        return;
    }
    Logger::log << Logger::level(3)
                << "LazyCEGAR: Add new ART nodes in the following order: " << Logger::end;
    while (!heap.empty()) {
        Node* node = heap.top().first;
        heap.pop();
        Logger::log << Logger::level(3) << "LazyCEGAR: - ART node " << node->id() << "."
                    << Logger::end;
        work_list.push_back(node);
    }
}

} // namespace tarnwick

#endif
