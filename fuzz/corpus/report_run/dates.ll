proc main() {
  set(b, birth(indi("I1")))
  date(b) year(b) stddate(b)
  dayformat(1) monthformat(5) dateformat(9) stddate(b)
  dayformat(2) monthformat(4) dateformat(1) stddate(gettoday())
  extractdate(child(b), dd, mm, yy) d(dd) d(mm) d(yy)
  set(t, gettoday()) date(t)
  dayformat(0) monthformat(3) dateformat(0)
}
