PREDICATES PRED x > 3 PRED [2] <n> := x < 4; MIRROR v;
