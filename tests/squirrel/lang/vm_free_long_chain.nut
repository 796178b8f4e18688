// Freeing a long chain (a million tables or arrays, 400000 instances or closures) releases it link by link
// without nesting a call per link (it overflowed the C stack: a segmentation fault at 400000 links, 40000
// under ASan); a weak reference into the middle of the chain sees its target go.
class Link { next = null; constructor(n) { next = n } }
local makers = {
  tables = [1000000, @(n) { next = n }],
  arrays = [1000000, @(n) [n]],
  instances = [400000, @(n) Link(n)],
  closures = [400000, function(n) { return function() { return n } }],
}
foreach (name in ["tables", "arrays", "instances", "closures"]) {
  local links = makers[name][0], make = makers[name][1]
  local head = null
  for (local i = 0; i < links; i++) head = make(head)
  local deep = head
  for (local i = 0; i < links / 2; i++) deep = name == "closures" ? deep() : name == "arrays" ? deep[0] : deep.next
  local watch = deep.weakref()
  deep = null
  print(name + " built, " + typeof watch.ref() + "\n")
  head = null
  print(name + " freed, " + typeof watch.ref() + "\n")
}
// expect: tables built, table
// expect: tables freed, null
// expect: arrays built, array
// expect: arrays freed, null
// expect: instances built, instance
// expect: instances freed, null
// expect: closures built, function
// expect: closures freed, null
