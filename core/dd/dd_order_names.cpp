// Names of the dynamic reordering methods.

#include "core/dd/dd_pkg.h"

#include "core/utils/fatal_reports.h"

#include <cstring>

namespace {

struct MethodName {
    int method;
    const char* name;
};

// Numbers and row positions part ways at the end, where position 20 holds method 21, so lookups
// compare the stored number and do not index.
const MethodName method_names[] = {
    {0, "same"},
    {1, ""},
    {2, "random"},
    {3, "random_pivot"},
    {4, "sift"},
    {5, "sift_converge"},
    {6, "symmetry_sift"},
    {7, "symmetry_sift_converge"},
    {8, "window2"},
    {9, "window3"},
    {10, "window4"},
    {11, "window2_converge"},
    {12, "window3_converge"},
    {13, "window4_converge"},
    {14, "group_sift"},
    {15, "group_sift_converge"},
    {16, "annealing"},
    {17, "genetic"},
    {18, "linear"},
    {19, "linear_converge"},
    {21, "exact"},
};

} // namespace

// The method must have a row: 4 gives "sift", while 20 runs out of the loop into the fatal report.
// The text is a literal and must not be freed.
const char* DynOrderTypeConvertToString(int method) {
    for (const MethodName& entry : method_names) {
        if (entry.method == method) {
            return entry.name;
        }
    }
    error_unreachable_code();
}

int StringConvertToDynOrderType(const char* name) {
    for (const MethodName& entry : method_names) {
        // Row 1 is passed over, so its text never resolves to a method.
        if (entry.method != 1 && std::strcmp(entry.name, name) == 0) {
            return entry.method;
        }
    }
    return -1;
}
