1(assert (! (> x 0) :named a1))
; c
(assert (! p :named a2))
