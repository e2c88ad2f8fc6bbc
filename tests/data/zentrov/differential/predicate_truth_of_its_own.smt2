; The assertion holds whatever (q 7.53) is, so nothing decides it: the model
; still gives it a truth, and the if-then-else a value.
(set-logic QF_UFLRA)
(declare-fun q (Real) Bool)
(assert (distinct 5 (ite (q 7.53) 0 3)))
(check-sat)
