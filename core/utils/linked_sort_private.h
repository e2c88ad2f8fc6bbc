// The stable bottom-up merge sort shared by the singly linked lists (Slist,
// Olist): runs of 1, 2, 4 ... are merged pairwise from the front, the left
// element is taken when compare(left, right) <= 0, and the sort ends after
// the first pass that performs at most one merge.
#ifndef CORE_UTILS_LINKED_SORT_PRIVATE_H
#define CORE_UTILS_LINKED_SORT_PRIVATE_H

// Node has `next`; compare(node, node) answers as above. Returns the new head
// (null for an empty chain) and stores the last node in *tail.
template <typename Node, typename Compare>
Node* linked_merge_sort(Node* list, Compare compare, Node** tail) {
    *tail = nullptr;
    for (unsigned long run = 1;; run *= 2) {
        Node* p = list;
        Node* head = nullptr;
        Node** link = &head;
        int merges = 0;
        while (p != nullptr) {
            merges++;
            Node* q = p;
            unsigned long p_size = 0;
            while (p_size < run && q != nullptr) {
                p_size++;
                q = q->next;
            }
            unsigned long q_size = run;
            while (p_size > 0 || (q_size > 0 && q != nullptr)) {
                Node* taken;
                if (p_size == 0) {
                    taken = q;
                    q = q->next;
                    q_size--;
                } else if (q_size == 0 || q == nullptr || compare(p, q) <= 0) {
                    taken = p;
                    p = p->next;
                    p_size--;
                } else {
                    taken = q;
                    q = q->next;
                    q_size--;
                }
                *link = taken;
                *tail = taken;
                link = &taken->next;
            }
            p = q;
        }
        *link = nullptr;
        list = head;
        if (merges <= 1) {
            return list;
        }
    }
}

#endif
