1(declare-fun q () Bool)
(assert (! (and p q) :named first))
(assert (! (or p (> x 0)) :named second :weight 2))
(assert (not first))
