global(count)
proc main() {
  forindi(i, n) { name(i) " " d(n) nl() incr(count) spouses(i, s, f, k) { name(s, 0) } families(i, f, s, k) { children(f, c, m) { d(m) } } }
  forfam(f, n) { children(f, c, k) { name(c) } }
  list(l) table(t) enqueue(l, "a") insert(t, "k", l) forlist(lookup(t, "k"), e, n) { e }
  pagemode(3, 10) pos(2, 3) "page" pageout() linemode() col(5) "x"
  set(p, indi("1")) print(name(p)) call r(3)
}
proc r(n) { if (n) { call r(sub(n, 1)) } else { break() } }
