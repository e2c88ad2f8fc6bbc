; Nested if-then-else terms on undecided predicates and on classes without
; values, under a predicate whose other application is false.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun |3| () U)
(declare-fun f (U) U)
(declare-fun g (U U) U)
(declare-fun q (U) Bool)
(assert (xor (q x1) true))
(assert (let ((l1 (= x2 x1))) (and l1 (or l1 (q (ite (= (f |3|) x2) (g x2 |3|) (ite (q |3|) x2 |3|)))))))
(check-sat)
