; A move of the model mutation keeps the eliminated integer of the divisibility
; integral, so that x2 stays a multiple of 3 and apart from 2 * x2.
(set-logic QF_UFLIA)
(declare-fun x2 () Int)
(declare-fun f (Int) Int)
(assert (< (f (* 2 x2)) (f x2)))
(assert ((_ divisible 6) (* x2 4)))
(check-sat)
