// The depth-first traversal: iterative, with the entered vertices on an explicit stack.

#include "core/dag/dag.h"

#include "quarl/mm.h"

namespace {

const size_t initial_stack_capacity = 1024;

bool has_sons(Dag_Vertex_ptr v) {
    return v->sons != nullptr && v->sonCount > 0;
}

// The references of the entered vertices that still have sons to deal with, the parent of the
// next son on top. It goes also when a callback leaves through the error manager.
class RefStack {
public:
    RefStack() : refs_((Dag_Vertex_ptr*)MMalloc(sizeof(Dag_Vertex_ptr) * capacity_)) {}
    ~RefStack() { MMfree(refs_); }
    RefStack(const RefStack&) = delete;
    RefStack& operator=(const RefStack&) = delete;

    void push(Dag_Vertex_ptr ref) {
        if (size_ == capacity_) {
            capacity_ *= 2;
            refs_ = (Dag_Vertex_ptr*)MMrealloc(refs_, sizeof(Dag_Vertex_ptr) * capacity_);
        }
        refs_[size_++] = ref;
    }
    Dag_Vertex_ptr top() const { return refs_[size_ - 1]; }
    void pop() { --size_; }
    bool empty() const { return size_ == 0; }

private:
    size_t capacity_ = initial_stack_capacity;
    size_t size_ = 0;
    Dag_Vertex_ptr* refs_;
};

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
    RefStack stack;
    stack.push(ref);
    Dag_Vertex_ptr next = root->sons[0];
    for (;;) {
        Dag_Vertex_ptr son = Dag_VertexGetRef(next);
        const int sign = Dag_VertexIsSet(next);
        const int answer = callbacks->Set(son, clientData, sign);
        if (answer == -1 || (answer == 0 && son->visitStamp != code)) {
            son->visitStamp = code;
            callbacks->First(son, clientData, sign);
            if (has_sons(son)) {
                stack.push(next);
                next = son->sons[0];
                continue;
            }
            callbacks->Last(son, clientData, sign);
        }
        // The son is done: the parent's next son is found by comparing it with the parent's.
        Dag_Vertex_ptr finished = next;
        for (;;) {
            Dag_Vertex_ptr parentRef = stack.top();
            Dag_Vertex_ptr parent = Dag_VertexGetRef(parentRef);
            const int parentSign = Dag_VertexIsSet(parentRef);
            callbacks->Back(parent, clientData, parentSign);
            if (finished == parent->sons[parent->sonCount - 1]) {
                callbacks->Last(parent, clientData, parentSign);
                stack.pop();
                if (stack.empty()) {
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
