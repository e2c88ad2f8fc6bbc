; The condition's terms have no value in the equality model: the arithmetic
; solver's values are taken (the model was built over a null value).
(set-logic QF_LRA)
(declare-fun x0 () Real)
(declare-fun x2 () Real)
(declare-fun y () Real)
(assert (< 0.44 (ite (distinct x0 x2) (- y y) 3)))
(check-sat)
