; The model built after the cardinality check keeps x2 apart from 4, which
; the equality solver keeps apart (q x2 is false, q 4 true).
(set-logic QF_UFLRA)
(declare-fun x2 () Real)
(declare-fun y () Real)
(declare-fun f (Real) Real)
(declare-fun q (Real) Bool)
(check-sat)
(assert (q y))
(assert (> 3 (f x2)))
(assert (or (q 4) (<= x2 1)))
(assert (not (q x2)))
(check-sat)
