/* every statement kind */
global(g)
include("lib")
proc main(a, b) {
  set(g, 1)
  if (lt(a, 2)) { "x" } elsif (b, 3) { d(b) } else { call p(a) }
  while (g) { break() continue() }
  forindi(i, n) { name(i) nl() }
  forfam(f, n) { children(f, c, k) { d(k) } }
  spouses(i, s, f, n) { families(i, f2, s2, m) { "" } }
  forindiset(st, i, v, n) { v }
  forlist(l, e, n) { e }
  fornotes(x, t) { t } fornodes(x, s) { s } traverse(x, s, l) { s }
  return(f(1, "two\n\"esc\\"))
}
func f(x, y) { return(add(x, 4294967297)) }
