#ifndef TARNWICK_ANALYSIS_PART_LINK_H
#define TARNWICK_ANALYSIS_PART_LINK_H

namespace tarnwick {

// Links a part of an analysis back to the analysis unless it serves one already.
template <class Part, class Analysis> void link_part(Part* part, Analysis* analysis) {
    if (part != nullptr && part->analysis() == nullptr) {
        part->set_analysis(analysis);
    }
}

} // namespace tarnwick

#endif
