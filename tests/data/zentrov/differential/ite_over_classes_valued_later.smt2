; An if-then-else over a class without a value yet takes its value from the
; classes once they have theirs: (q |3|) and the application of q to an
; if-then-else worth |3| stay one truth.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun p1 () Bool)
(declare-fun x0 () U)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun |3| () U)
(declare-fun q (U) Bool)
(assert (or (q (ite (distinct (= x2 x2) (= |3| x2)) |3| (ite (= x2 |3|) |3| x2))) (= (ite (q |3|) |3| x2) (ite (distinct x1 x2) x0 |3|)) p1))
(check-sat)
