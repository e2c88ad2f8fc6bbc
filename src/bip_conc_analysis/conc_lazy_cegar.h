#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_LAZY_CEGAR_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_LAZY_CEGAR_H

#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "src/bip_conc_analysis/art.h"
#include "src/utils/stat.h"

namespace tarnwick {

class CEx;
class CExBuilder;
class ConcAbstractState;
class ConcProgramAnalysis;
class Refiner;

// What one reachability run found. Deletes neither its tree nor its counterexample.
class ConcCEGARResult {
public:
    enum Status : std::int32_t {
        NOT_SAFE = 0,
        SAFE = 1,
        UNKNOWN = 2,
        OUT_OF_TIME = 3,
        OUT_OF_MEMORY = 4
    };

    ConcCEGARResult(ART* art, std::int32_t status, CEx* cex, bool complete)
        : art(art), status(status), cex(cex), complete(complete) {}

    // "Not safe.", "Safe.", "Unknown.", "Out of time.", "Out of memory.", else empty.
    std::string str_status() const;
    void print(std::ostream& out) const;

    ART* art;
    std::int32_t status;
    CEx* cex;
    bool complete;
};

std::ostream& operator<<(std::ostream& out, const ConcCEGARResult& result);

// Base of the counterexample-guided engines over the interaction tree: node choice,
// counterexamples, refinement and the order in which new nodes enter the work list.
class ConcLazyCEGAR {
public:
    using work_list_t = std::list<ART::ARTNode*>;
    using key_node_t = std::pair<ART::ARTNode*, std::uint64_t>;

    // Heap order of new nodes: the smallest key first under BFS, the largest otherwise.
    class PriorityNodeComp {
    public:
        explicit PriorityNodeComp(bool bfs) : bfs_(bfs) {}
        bool operator()(const key_node_t& a, const key_node_t& b) const {
            return bfs_ ? a.second > b.second : a.second < b.second;
        }

    private:
        bool bfs_;
    };

    // Neither the builder nor the refiner is owned.
    ConcLazyCEGAR(CExBuilder& cex_builder, Refiner& refiner)
        : cex_builder_(&cex_builder), refiner_(&refiner) {}
    ConcLazyCEGAR(const ConcLazyCEGAR&) = delete;
    ConcLazyCEGAR& operator=(const ConcLazyCEGAR&) = delete;

    virtual ConcCEGARResult* reach(ConcProgramAnalysis& analysis,
                                   ConcAbstractState* initial_state) const = 0;
    virtual const vostrel::Stat& stat() const = 0;
    virtual ~ConcLazyCEGAR() = default;
    // Removes and returns the next node: the back under DFS, the front under BFS; null when
    // the list is empty.
    virtual ART::ARTNode* choose_node(work_list_t& work_list) const;
    virtual CEx* build_counter_example(ART::ARTNode& node) const;
    virtual bool do_refinement(ConcProgramAnalysis& analysis, CEx& cex) const;
    virtual void expand_node(ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                             work_list_t& work_list) const = 0;
    virtual void add_children_to_work_list(ART::ARTNode& node, work_list_t& work_list,
                                           const ConcProgramAnalysis& analysis) const;
    virtual void add_nodes_to_work_list(const std::vector<ART::ARTNode*>& nodes,
                                        work_list_t& work_list,
                                        const ConcProgramAnalysis& analysis) const;

    std::int32_t node_expansion_strategy() const { return node_expansion_strategy_; }
    void set_node_expansion_strategy(std::int32_t strategy) { node_expansion_strategy_ = strategy; }
    CExBuilder& cex_builder() const { return *cex_builder_; }
    Refiner& refiner() const { return *refiner_; }

private:
    // Pushes the keyed nodes through the strategy's heap onto the back of the list.
    void append_by_priority(std::vector<key_node_t>& keyed, work_list_t& work_list) const;

    CExBuilder* cex_builder_;
    Refiner* refiner_;
    // 0 BFS, any other value DFS.
    std::int32_t node_expansion_strategy_ = 1;
};

} // namespace tarnwick

#endif
