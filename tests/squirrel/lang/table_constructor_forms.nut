// Table constructors: id = v, [expr] = v, function members, JSON syntax, optional commas.
local table = {
    a = 10,
    b = "string",
    [10] = "ten",
    function bau(a, b) { return a + b }
    c = 3
}
print(table.a + table.b + table[10] + table.bau(1, 2) + table.c + "\n") // expect: 10stringten33
local x = {
  "id": 1,
  "name": "Foo",
  "tags": ["Bar", "Eek"]
}
print(x.id + x.name + x.tags[1] + "\n") // expect: 1FooEek
local k = "dyn"
local y = { [k + "amic"] = true, [1.5] = "f" }
print(y.dynamic + " " + y[1.5] + "\n") // expect: true f
print({}.len() + " " + table.len() + "\n") // expect: 0 5
