#ifndef CORE_NODE_PRINTERS_MASTER_PRINTER_PRIVATE_H
#define CORE_NODE_PRINTERS_MASTER_PRINTER_PRIVATE_H

#include "core/node/node_walker_private.h"
#include "core/node/printers/master_printer.h"

#include <cstdint>

typedef struct MasterPrinter_TAG {
    MasterNodeWalker __parent__;

    StreamType stream_type;
    StreamTarget stream; // the file of types 0, 1, 2 and 4, the function of type 5
    void* arg;
    NodeList_ptr indent_stack; // remembered columns, top first
    int current_offset;        // column
    char* sstream;             // string buffer, always NUL-terminated
    uint64_t sstream_cap;
    uint64_t sstream_len;
    uint64_t sstream_total; // lengths requested at the growths
    int sstream_grow_num;
    StreamMgr_ptr streams;
} MasterPrinter;

#endif
