; The disequalities that the theory combination needs are kept in the values
; that the equality substitution gives, which the model reports.
(set-logic QF_UFLIA)
(declare-fun p1 () Bool)
(declare-fun x0 () Int)
(declare-fun f (Int) Int)
(assert ((_ divisible 2) (f 2)))
(assert (distinct 1 x0))
(check-sat)
(assert ((_ divisible 5) (* (ite p1 (f x0) x0) 4)))
(check-sat)
