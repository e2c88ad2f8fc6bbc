// Creation and release of a decision-diagram manager.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"
#include "quarl/util.h"

namespace {

// Limits derived from a large memory bound saturate instead of wrapping.
unsigned int clampToUnsigned(uint64_t value) {
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned int)value;
}

DdNode* makeLeaf(DecisionDiagramManager* manager, void* expression) {
    DdNode* leaf = quarlUniqueConst(manager, expression);
    if (leaf != nullptr) {
        Quarl_Ref(leaf);
    }
    return leaf;
}

} // namespace

DecisionDiagramManager* Quarl_Init(unsigned int numVars, unsigned int numVarsZ,
                                   unsigned int numSlots, unsigned int cacheSize,
                                   unsigned long maxMemory, void* addZeroLeaf, void* addOneLeaf,
                                   void* falseLeaf, void* trueLeaf, DdPrintLeafFn printLeaf,
                                   DdSprintLeafFn sprintLeaf, DdTypeErrorFn typeError,
                                   DdFatalErrorFn fatalError, void* userData) {
    uint64_t memory = maxMemory != 0 ? (uint64_t)maxMemory : (uint64_t)getSoftDataLimit();
    DecisionDiagramManager* manager =
        quarlInitTable(numVars, numVarsZ, numSlots, clampToUnsigned(memory / 160));
    if (manager == nullptr) {
        return nullptr;
    }
    manager->max_memory = memory / 10 * 9;
    if (!quarlInitCache(manager, cacheSize, clampToUnsigned(memory / 96))) {
        quarlFreeTable(manager);
        return nullptr;
    }

    manager->memory_reserve = (char*)quarlAllocQuietly((size_t)(memory / 64 + 4));
    if (manager->memory_reserve == nullptr) {
        fprintf(manager->err, "Unable to set aside memory\n");
    }

    manager->true_leaf = makeLeaf(manager, trueLeaf);
    if (manager->true_leaf == nullptr) {
        quarlFreeTable(manager);
        return nullptr;
    }
    manager->false_leaf = makeLeaf(manager, falseLeaf);
    if (manager->false_leaf == nullptr) {
        quarlFreeTable(manager);
        return nullptr;
    }
    manager->leaf_user_data = userData;
    manager->print_leaf_fn = printLeaf;
    manager->sprint_leaf_fn = sprintLeaf;
    manager->type_error_fn = typeError;
    manager->fatal_error_fn = fatalError;
    manager->add_one_leaf = makeLeaf(manager, addOneLeaf);
    if (manager->add_one_leaf == nullptr) {
        quarlFreeTable(manager);
        return nullptr;
    }
    manager->add_zero_leaf = makeLeaf(manager, addZeroLeaf);
    if (manager->add_zero_leaf == nullptr) {
        quarlFreeTable(manager);
        return nullptr;
    }
    manager->plus_infinity = ~(uintptr_t)0;
    manager->minus_infinity = ~(uintptr_t)0;
    manager->background = manager->false_leaf;

    manager->vars = (DdNode**)MMalloc(manager->max_size * sizeof(DdNode*));
    if (manager->vars == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        quarlFreeTable(manager);
        return nullptr;
    }
    DdNode* one = manager->true_leaf;
    for (int i = 0; i < manager->size; i++) {
        manager->vars[i] = quarlUniqueInter(manager, i, one, complement(one));
        if (manager->vars[i] == nullptr) {
            quarlFreeTable(manager);
            return nullptr;
        }
        Quarl_Ref(manager->vars[i]);
    }
    if (manager->zdd_size > 0 && !quarlZddInitUniv(manager)) {
        quarlFreeTable(manager);
        return nullptr;
    }
    manager->memory_in_use += (uint64_t)manager->max_size * sizeof(DdNode*);
    return manager;
}

void Quarl_Quit(DecisionDiagramManager* manager) {
    if (manager->memory_reserve != nullptr) {
        MMfree(manager->memory_reserve);
        manager->memory_reserve = nullptr;
    }
    quarlFreeTable(manager);
}
