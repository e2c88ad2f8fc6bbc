#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_CEGAR_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_CEGAR_H

#include <cstdint>
#include <deque>
#include <ostream>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "src/bip_conc_analysis/tree_walk.h"
#include "src/utils/logger.h"
#include "src/utils/time_limit.h"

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

// A search's result with its tree and the counterexample in hand, freed if the search ends by an
// error; `finish` hands the result over.
template <class Result, class CEx> struct UnfinishedSearch {
    Result* result;
    CEx* in_hand = nullptr;

    explicit UnfinishedSearch(Result* started) : result(started) {}
    ~UnfinishedSearch() {
        if (result != nullptr) {
            if (result->cex != in_hand) {
                delete result->cex;
            }
            delete result->art;
            delete result;
        }
        delete in_hand;
    }
    UnfinishedSearch(const UnfinishedSearch&) = delete;
    UnfinishedSearch& operator=(const UnfinishedSearch&) = delete;

    // Memory ran out: freeing the tree could need memory in turn, and the run ends with its
    // report, so what is in hand is left to the process end.
    void abandon() {
        result = nullptr;
        in_hand = nullptr;
    }

    Result* finish(Result* finished) {
        result = nullptr;
        in_hand = nullptr;
        return finished;
    }
};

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

// The keep-subtree repair's walk: recomputes the state of `first`, a child of `parent`, and of
// every node below it, parents first. Not the path alone: a node left with its old state is no
// post image of its re-stated parent, and the reduction's cycle check, which compares a node
// with its ancestors only, misses a cycle closed through such a node, so that what the reduced
// sets on the cycle left out is never taken. `restated(node)` gives the node's state recomputed
// from its parent's, owned by the caller, or null when it is empty; an empty node is deleted, and
// a node not fully expanded that loses a child is expanded anew by `reopen(node)` (its reduced set
// counted on that child). A covered node is unmarked and handed to `requeue(node)`. Returns
// whether `end` is still in the tree, re-stated; `uncover_from` becomes `first` when it stays.
template <class Node, class Restated, class Reopen, class Requeue>
bool restate_subtree(Node& parent, Node* first, const Node* end, const Node*& uncover_from,
                     Restated restated, Reopen reopen, Requeue requeue) {
    using vostrel::Logger;
    const auto remove = [](Node* node) {
        Logger::log << Logger::level(2) << "LazyAbs: Deleting ART starting from ART node "
                    << node->id() << "." << Logger::end;
        delete_subtree_in_time(node);
    };
    uncover_from = &parent;
    std::deque<Node*> pending;
    if (first != nullptr) {
        if (auto* state = restated(*first)) {
            first->set_abstract_state(state);
            uncover_from = first;
            pending.push_back(first);
        } else {
            remove(first);
            if (!parent.fully_expanded()) {
                reopen(parent);
            }
        }
    }
    bool end_kept = false;
    while (!pending.empty()) {
        // A large subtree is restated under the time limit as well; a stop leaves a whole tree.
        vostrel::poll_deadline();
        Node* node = pending.front();
        pending.pop_front();
        end_kept = end_kept || node == end;
        if (node->mark() == Node::COVERED) {
            // What covered it may not cover its new state.
            node->unmark();
            requeue(*node);
        }
        std::vector<std::pair<Node*, decltype(restated(*node))>> children;
        bool emptied = false;
        try {
            for (const auto& entry : node->children()) {
                auto* state = restated(*entry.second);
                emptied = emptied || state == nullptr;
                children.emplace_back(entry.second, state);
            }
        } catch (...) {
            // A stopped transfer leaves the states restated so far to be freed here.
            for (const auto& child : children) {
                delete child.second;
            }
            throw;
        }
        if (emptied && !node->fully_expanded()) {
            for (const auto& child : children) {
                delete child.second;
            }
            reopen(*node);
            continue;
        }
        for (const auto& [child, state] : children) {
            if (state == nullptr) {
                remove(child);
                continue;
            }
            child->set_abstract_state(state);
            pending.push_back(child);
        }
    }
    return end_kept;
}

} // namespace tarnwick

#endif
