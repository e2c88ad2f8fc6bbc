// The bounds that conflict generalisation tries to weaken, each with the
// values it can fall back to, and the heuristic that reads them off the trail.
#ifndef ZENTROV_THEORY_FP_FPINTERVALSEARCH_H
#define ZENTROV_THEORY_FP_FPINTERVALSEARCH_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpinterval.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace zent {
namespace fp {

// Hashes a literal by its atom's id, so that iteration orders do not
// depend on addresses.
struct LitIdHash {
    std::size_t operator()(TheoryLit l) const {
        return 2 * l.get_term()->get_id() + (l.is_negated() ? 1 : 0);
    }
};

// One bound under relaxation. `limits` runs from the most relaxed value
// (front) to the least relaxed (back); each entry is (trail position, value
// the bound takes back when that step is undone), position -1 standing for
// `max_limit` itself.
class FpIntervalSearchFrame {
public:
    FpIntervalSearchFrame(bool lower, const Term* t, const IEEEFloat& v);

    void set_max_limit(const IEEEFloat& v) { max_limit = v; }
    void set_max_limit_inf();
    // Whether the front limit is the weakest value of the direction; limits
    // must not be empty.
    bool max_limit_inf() const;
    void push_limit(int position, const IEEEFloat& v);
    void fix_limits();
    std::string to_str() const;

    bool is_lower() const { return bound.is_lower(); }
    int back_position() const { return limits.empty() ? -1 : limits.back().first; }

    FpBoundElement bound;
    IEEEFloat max_limit;
    std::deque<std::pair<std::int32_t, IEEEFloat>> limits;
    std::int32_t budget;

private:
    IEEEFloat weakest() const;
};

// Frame a before frame b when a's back position is smaller: a max-heap keeps
// on top the frame whose next fall-back undoes the latest trail step.
inline bool frame_lt(const FpIntervalSearchFrame& a, const FpIntervalSearchFrame& b) {
    return a.back_position() < b.back_position();
}

class FpIntervalChoiceHeuristic {
public:
    FpIntervalChoiceHeuristic(FpIntervalDomain& domain, FpBoundsTrail& trail)
        : domain(domain), trail(trail), root_trail_size(0) {}
    FpIntervalChoiceHeuristic(const FpIntervalChoiceHeuristic&) = delete;
    FpIntervalChoiceHeuristic& operator=(const FpIntervalChoiceHeuristic&) = delete;

    // One frame per bound of the trail on a term of elem; valid until the
    // next call, and the caller may change them in place.
    std::vector<FpIntervalSearchFrame>& get_search_candidates(const FpValueElement& elem);

    FpIntervalDomain& domain;
    FpBoundsTrail& trail;
    std::uint64_t root_trail_size;
    std::vector<FpIntervalSearchFrame> candidates;
    hsh::HashMap<TheoryLit, FpIntervalSearchFrame, LitIdHash> frames;
    hsh::HashSet<TheoryLit, LitIdHash> fixed;
};

} // namespace fp
} // namespace zent

#endif
