proc main() {
  set(b, savenode(birth(indi("I1"))))
  set(e, createnode("EVEN", "x"))
  addnode(createnode("DATE", "2 JAN 1900"), e, 0)
  addnode(sibling(b), e, child(e))
  addnode(child(b), sibling(child(e)), 0)
  deletenode(child(e))
  traverse(e, n, l) { d(l) tag(n) value(n) nl() }
  set(g, getrecord("@F1@"))
  deletenode(child(g))
  fornodes(g, c) { tag(c) xref(c) }
  addnode(g, e, 0)
  long(e) short(e) stddate(e)
}
