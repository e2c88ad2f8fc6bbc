#ifndef CORE_TRANS_TRANS_H
#define CORE_TRANS_TRANS_H

// The kinds of transition relation (option "partition_method").

// An int; -1 names no kind.
typedef int TransType;

enum TransTypeKind {
    TRANS_TYPE_INVALID = -1,
    TRANS_TYPE_MONOLITHIC = 0,
    TRANS_TYPE_THRESHOLD = 1,
    TRANS_TYPE_IWLS95CP = 2,
};

// The exact, case-sensitive texts "Monolithic", "Threshold" and "Iwls95CP"; -1 for any other.
TransType TransType_from_string(const char* text);
// "Unknown" for a value outside the three kinds.
const char* TransType_to_string(TransType type);

#endif
