// The depth-first traversal: iterative, with the entered vertices on an explicit stack.

#include "core/dag/dag.h"

#include "core/utils/stack.h"

namespace {

const int initial_stack_capacity = 1024;

bool has_sons(Dag_Vertex_ptr v) {
    return v->sons != nullptr && v->sonCount > 0;
}

} // namespace

void Dag_Dfs(Dag_Vertex_ptr ref, const Dag_DfsCallbacks* callbacks, char* clientData) {
    if (ref == nullptr) {
        return;
    }
    Dag_Vertex_ptr root = Dag_VertexGetRef(ref);
    const int code = ++root->dag->dfsCode;
    if (callbacks->Set(root, clientData, Dag_VertexIsSet(ref)) == 1) {
        return;
    }
    root->visitStamp = code;
    callbacks->First(root, clientData, Dag_VertexIsSet(ref));
    if (!has_sons(root)) {
        callbacks->Last(root, clientData, Dag_VertexIsSet(ref));
        return;
    }
    Stack_ptr stack = Stack_create_with_param(initial_stack_capacity);
    Stack_push(stack, ref);
    Dag_Vertex_ptr next = root->sons[0];
    for (;;) {
        Dag_Vertex_ptr son = Dag_VertexGetRef(next);
        const int sign = Dag_VertexIsSet(next);
        const int answer = callbacks->Set(son, clientData, sign);
        if (answer == -1 || (answer == 0 && son->visitStamp != code)) {
            son->visitStamp = code;
            callbacks->First(son, clientData, sign);
            if (has_sons(son)) {
                Stack_push(stack, next);
                next = son->sons[0];
                continue;
            }
            callbacks->Last(son, clientData, sign);
        }
        // The son is done: the parent's next son is found by comparing it with the parent's.
        Dag_Vertex_ptr finished = next;
        for (;;) {
            Dag_Vertex_ptr parentRef = (Dag_Vertex_ptr)Stack_top(stack);
            Dag_Vertex_ptr parent = Dag_VertexGetRef(parentRef);
            const int parentSign = Dag_VertexIsSet(parentRef);
            callbacks->Back(parent, clientData, parentSign);
            if (finished == parent->sons[parent->sonCount - 1]) {
                callbacks->Last(parent, clientData, parentSign);
                Stack_pop(stack);
                if (Stack_is_empty(stack)) {
                    Stack_destroy(stack);
                    return;
                }
                finished = parentRef;
                continue;
            }
            next = finished == parent->sons[0] ? parent->sons[1] : parent->sons[2];
            break;
        }
    }
}
