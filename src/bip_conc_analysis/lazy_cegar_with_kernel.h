#ifndef TARNWICK_BIP_CONC_ANALYSIS_LAZY_CEGAR_WITH_KERNEL_H
#define TARNWICK_BIP_CONC_ANALYSIS_LAZY_CEGAR_WITH_KERNEL_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/utils/stat.h"

namespace tarnwick {

class CExWithKernel;
class CExWithKernelBuilder;
class ConcProgramAnalysis;
class RefinerWithKernel;

// Abstract base of the engines' statistics records.
class ConcCEGARWithKernelStat : public vostrel::Stat {};

// What one reachability run found. The holder deletes the tree and the counterexample.
class ConcCEGARWithKernelResult {
public:
    enum Status : std::int32_t {
        NOT_SAFE = 0,
        SAFE = 1,
        UNKNOWN = 2,
        OUT_OF_TIME = 3,
        OUT_OF_MEMORY = 4,
    };

    // "Not safe.", "Safe.", "Unknown.", "Out of time.", "Out of memory.", or empty text.
    std::string str_status() const;
    // Status, tree counters (when there is a tree) and search completeness, one per line.
    void print(std::ostream& out) const;

    ARTWithKernel* art = nullptr;
    std::int32_t status = UNKNOWN;
    CExWithKernel* cex = nullptr;
    bool complete = true;
};

std::ostream& operator<<(std::ostream& out, const ConcCEGARWithKernelResult& result);

// The generic steps of the counterexample-guided engines: node choice, counterexample building
// and refinement, and the order in which new nodes enter the work list.
class ConcLazyCEGARWithKernel {
public:
    using work_list_t = ARTWithKernel::work_list_t;

    // Heap order of (node, key) pairs: BFS yields the smallest key first, DFS the largest.
    class PriorityNodeComp {
    public:
        explicit PriorityNodeComp(bool bfs) : bfs_(bfs) {}
        bool operator()(const std::pair<ARTWithKernel::ARTNode*, std::uint64_t>& a,
                        const std::pair<ARTWithKernel::ARTNode*, std::uint64_t>& b) const {
            return bfs_ ? a.second > b.second : a.second < b.second;
        }

    private:
        bool bfs_;
    };

    // Neither the builder nor the refiner is owned.
    ConcLazyCEGARWithKernel(CExWithKernelBuilder& cex_builder, RefinerWithKernel& refiner)
        : cex_builder_(&cex_builder), refiner_(&refiner) {}
    ConcLazyCEGARWithKernel(const ConcLazyCEGARWithKernel&) = delete;
    ConcLazyCEGARWithKernel& operator=(const ConcLazyCEGARWithKernel&) = delete;

    // Takes over the initial state; the caller owns the result.
    virtual ConcCEGARWithKernelResult* reach(ConcProgramAnalysis& analysis,
                                             ConcAbstractState* initial_state) const = 0;
    virtual const ConcCEGARWithKernelStat& stat() const = 0;
    virtual ~ConcLazyCEGARWithKernel() = default;

    // Removes and returns the next node: the last under DFS, the first under BFS; null when
    // the list is empty.
    virtual ARTWithKernel::ARTNode* choose_node(work_list_t& work_list) const;
    virtual CExWithKernel* build_counter_example(ARTWithKernel::ARTNode& node) const;
    virtual bool do_refinement(ConcProgramAnalysis& analysis, CExWithKernel& cex) const;
    virtual void expand_node(ARTWithKernel::ARTNode& node, const ConcProgramAnalysis& analysis,
                             work_list_t& work_list) const = 0;
    // Error nodes first, then by label id (ascending in exploration order).
    virtual void add_children_to_work_list(ARTWithKernel::ARTNode& node, work_list_t& work_list,
                                           const ConcProgramAnalysis& analysis) const;
    virtual void add_nodes_to_work_list(const std::vector<ARTWithKernel::ARTNode*>& nodes,
                                        work_list_t& work_list,
                                        const ConcProgramAnalysis& analysis) const;

    // 0 BFS, any other value DFS.
    std::int32_t node_expansion_strategy() const { return node_expansion_strategy_; }
    void set_node_expansion_strategy(std::int32_t strategy) { node_expansion_strategy_ = strategy; }
    CExWithKernelBuilder& cex_builder() const { return *cex_builder_; }
    RefinerWithKernel& refiner() const { return *refiner_; }

private:
    CExWithKernelBuilder* cex_builder_;
    RefinerWithKernel* refiner_;
    std::int32_t node_expansion_strategy_ = 1;
};

} // namespace tarnwick

#endif
