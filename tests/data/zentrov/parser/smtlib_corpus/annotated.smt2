2(assert (! (> x 0) :pattern (f x) :k (_ bv 007 8) :s "str\"ing" :e () :l let :empty ""))
(assert (! p :id |a b|))
