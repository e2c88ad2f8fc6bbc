#ifndef TARNWICK_BIP_CONC_ANALYSIS_CEX_BUILDER_H
#define TARNWICK_BIP_CONC_ANALYSIS_CEX_BUILDER_H

#include <cstdint>

#include "src/bip_conc_analysis/art.h"
#include "src/utils/stat.h"

namespace tarnwick {

class CEx;
class TransitionBuilder;

class CExBuilderStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t solving = 0;
    // CPU seconds.
    double solving_time = 0;
};

// Builds the counterexample of an error node: the path from the root, its path formula with one
// interpolation group per step, and the solver's verdict on it.
class CExBuilder {
public:
    // 0 prefix, 1 suffix, 3 non-incremental; only 3 has an algorithm.
    CExBuilder(TransitionBuilder& transition_builder, std::uint32_t kind);
    CExBuilder(const CExBuilder&) = delete;
    CExBuilder& operator=(const CExBuilder&) = delete;

    // A new counterexample owned by the caller.
    virtual CEx* build_cex(ART::ARTNode& node) const;
    virtual ~CExBuilder() = default;

    // The path alone, unchecked.
    CEx* create_cex_path(ART::ARTNode& node) const;
    CEx* build_noinc_cex(ART::ARTNode& node) const;
    CEx* build_prefix_cex(ART::ARTNode& node) const;
    CEx* build_suffix_cex(ART::ARTNode& node) const;

    const CExBuilderStat& stat() const { return stat_; }
    std::uint32_t kind() const { return kind_; }
    TransitionBuilder& transition_builder() const { return *transition_builder_; }

private:
    TransitionBuilder* transition_builder_;
    std::uint32_t kind_;
    mutable CExBuilderStat stat_;
};

} // namespace tarnwick

#endif
