// Statistics of the unique table.

#include "core/dag/dag.h"

// Walks every chain of the unique table and prints how evenly the vertices are spread over the
// bins. Vertices made by Dag_VertexInsert are kept in another table and are not counted. A
// clusterSize of 0 or less leaves out the per-cluster sums.
void Dag_PrintStats(Dag_Manager_ptr dag, int clusterSize, FILE* stream) {
    st_table* table = dag->table;
    const int bins = table->bin_count;
    int clusterSum = 0;
    int total = 0;
    int shared = 0;
    int minLength = 0;
    int maxLength = 0;
    int* lengths = new int[bins];
    for (int i = 0; i < bins; ++i) {
        int length = 0;
        for (StTableEntry* entry = table->bins[i]; entry != nullptr; entry = entry->next) {
            ++length;
            // The mark counts parents and explicit marks alike, so a vertex with one parent and
            // one Dag_VertexMark is shared too.
            if (((Dag_Vertex_ptr)entry->key)->mark > 1) {
                ++shared;
            }
        }
        lengths[i] = length;
        total += length;
        if (clusterSize > 0) {
            clusterSum += length;
            if ((i + 1) % clusterSize == 0) {
                std::fprintf(stream, "%6d\n", clusterSum);
                clusterSum = 0;
            }
        }
    }
    if (clusterSize > 0) {
        std::fprintf(stream, "%6d\n", clusterSum);
    }
    const float mean = (float)total / (float)bins;
    float variance = 0;
    minLength = maxLength = lengths[bins - 1];
    for (int i = 0; i < bins; ++i) {
        const float d = (float)lengths[i] - mean;
        variance += d * d;
        if (lengths[i] < minLength) {
            minLength = lengths[i];
        }
        if (lengths[i] > maxLength) {
            maxLength = lengths[i];
        }
    }
    delete[] lengths;
    // Sample variance: chains of 0, 2 and 4 vertices have mean 2 and variance 8 / 2 = 4. A single
    // bin would divide by zero.
    variance = bins > 1 ? variance / (float)(bins - 1) : 0;
    std::fprintf(stream, "Mean     %10.3f\n", (double)mean);
    std::fprintf(stream, "Variance %10.3f\n", (double)variance);
    std::fprintf(stream, "Min      %10d\n", minLength);
    std::fprintf(stream, "Max      %10d\n", maxLength);
    std::fprintf(stream, "Total    %10.0f\n", (double)(float)total);
    std::fprintf(stream, "Shared   %10d\n", shared);
}
